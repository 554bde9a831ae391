// The marshalled object form of every record: anything is read or refused without a fault;
// a record that was read is written, read again and written again to the same bytes. The
// first byte chooses the record type.

#include "roundtrip.h"

#include "protocol/marshal.h"

#include <simdjson.h>

#include <array>
#include <string>

namespace {

constexpr std::array<std::string_view, 6> kTypes{"baglantiu.TSonucBilgisi",          "baglantiu.TSiparisDipAyrinti",
                                                 "baglantiu.TTusSonuclari",          "mobilstokunit.TAcilisEkran",
                                                 "mobilstokunit.TAcilisEkranlariki", "mobilstokunit.TMobilCariBilgisi"};

Protocol::Expected<Protocol::Value> read(simdjson::dom::parser &parser, std::string_view json, std::string_view type)
{
    simdjson::dom::element root;
    if (parser.parse(json.data(), json.size(), true).get(root))
        return Protocol::makeError(QStringLiteral("not JSON"));
    return Protocol::readObject(root, type);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view type = kTypes[data[0] % kTypes.size()];
    const std::string input(reinterpret_cast<const char *>(data) + 1, size - 1);
    simdjson::dom::parser parser;
    auto value = read(parser, input, type);
    if (!value)
        return 0;
    std::string first;
    Protocol::writeObject(first, *value);
    auto again = read(parser, first, type);
    if (!again)
        Fuzz::fail(qUtf8Printable(again.error().message), first);
    std::string second;
    Protocol::writeObject(second, *again);
    if (first != second)
        Fuzz::fail("the record is written differently", first, second);
    return 0;
}
