#pragma once

// Which students a list holds. The remote data source alone turns it into
// the server's words (a path and a "filter" parameter); everything above it
// compares values, never texts.
enum class StudentsFilter {
    All,     // every student
    Late,    // the late payers (their own server list)
    Paid,    // fully paid
    Partial, // partly paid
    Unpaid,  // nothing paid yet
};
