#pragma once

// What went wrong, as a value the program decides by. The server names it
// in the "code" of an error answer; the data layer reads it in one place
// (core/network/server_error.h) and carries it up inside ServerException and
// Failure. The Arabic message beside it is only ever shown, never compared.
enum class ErrorCode {
    none,            // nothing more precise is known
    offline,         // the server could not be reached (no answer at all)
    badRequest,
    unauthenticated,
    forbidden,
    notFound,
    validation,      // a field was refused
    receiptTaken,    // the receipt number belongs to another payment
    idTaken,         // the student id belongs to another student
    duplicateName,   // a list entry of that name exists
    inUse,           // a list entry still used by students
    tooLarge,
    throttled,
    busy,
    internal,
};
