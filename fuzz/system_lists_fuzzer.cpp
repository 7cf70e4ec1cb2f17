// Feeds arbitrary bytes, read as JSON, to the system lists readers: as the
// five answers of a synchronisation (an array of five bodies, or one body
// for all five) and as the stored text of every kept list. Answers must be
// read or refused with AnswerShapeError; stored texts are always read; and
// what was read must come back the same after one trip through the stored
// form.

#include "features/system_lists/data/datasources/system_lists_readers.h"

#include <cstddef>
#include <cstdint>

namespace {

void roundTrip(const SystemLists& lists)
{
    if (!(SystemListsReaders::fromStoredTexts(SystemListsReaders::toStored(lists)) == lists))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Json input = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (input.is_discarded())
        return 0;

    QList<Json> bodies;
    if (input.is_array() && input.size() == 5) {
        for (const Json& body : input)
            bodies.append(body);
    } else {
        for (int i = 0; i < 5; ++i)
            bodies.append(input);
    }
    try {
        roundTrip(SystemListsReaders::fromAnswers(bodies));
    } catch (const SystemListsReaders::AnswerShapeError&) {
    }

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<SystemListsReaders::StoredList> stored;
    for (const QString& key : SystemListsReaders::storedKeys())
        stored.append({key, text});
    roundTrip(SystemListsReaders::fromStoredTexts(stored));
    return 0;
}
