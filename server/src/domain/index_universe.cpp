/*
 * Turns the text of an index import file into checked records, all or nothing. The text is parsed
 * as JSON, and each object is wrapped in Fields, which hands out typed values and throws
 * ImportError when one does not fit. indexRecord assembles an entry from its own fields and its
 * nested lists, and parseIndexUniverse then compares entries with each other. The place text is
 * passed down and extended at each level, so the message can point to the faulty spot.
 */
#include "domain/index_universe.h"

#include "domain/text_rules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

using nlohmann::json;

// One object of the file and where it stands ("indices[3] (000300 zz): constituents[5]"), so that
// every fault names its entry and field.
class Fields {
public:
    // Holds a reference into the parsed document, which must outlive this object. Refusing
    // anything but an object here lets the getters look up fields without checking again.
    Fields(const json& object, std::string place) : object_(object), place_(std::move(place)) {
        if (!object_.is_object()) {
            fail("", "an object is required");
        }
    }

    // Being noreturn, it lets callers use a value right after the check that would have failed. An
    // empty field name leaves the field part out of the message, for faults of the object as a
    // whole.
    [[noreturn]] void fail(const std::string& field, const std::string& what) const {
        throw ImportError(place_ + (field.empty() ? "" : ": field \"" + field + "\"") + ": " + what);
    }

    const std::string& place() const { return place_; }

    // A field set to null is treated like an absent one. The pointer leads into the document and
    // is not a copy.
    const json* find(const std::string& field) const {
        const auto found = object_.find(field);
        return found == object_.end() || found->is_null() ? nullptr : &*found;
    }

    std::string text(const std::string& field, bool multiLine = false) const {
        // optionalText does the type and character checks, so absent, null and empty texts are all
        // that remains to refuse here.
        const auto value = optionalText(field, multiLine);
        if (!value || value->empty()) {
            fail(field, "a non-empty text is required");
        }
        return *value;
    }

    std::optional<std::string> optionalText(const std::string& field, bool multiLine = false) const {
        const json* value = find(field);
        if (value == nullptr) {
            return std::nullopt;
        }
        // The type is tested first because get_ref throws a JSON exception, not an ImportError,
        // when the value is no string.
        if (!value->is_string() || !isPlainText(value->get_ref<const std::string&>(), multiLine)) {
            fail(field, "a text without control characters is required");
        }
        return value->get<std::string>();
    }

    std::optional<double> number(const std::string& field) const {
        const json* value = find(field);
        // An absent number stays empty and is not turned into 0, so unknown and zero remain
        // distinct.
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->is_number() || !std::isfinite(value->get<double>())) {
            fail(field, "a number or null is required");
        }
        return value->get<double>();
    }

    Figures figures(const std::array<const char*, 10>& keys) const {
        Figures figures;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // Figures are stored by position: slot i belongs to keys[i]. Reordering a key list
            // would move values to other slots without any error.
            figures[i] = number(keys[i]);
        }
        return figures;
    }

    const json& list(const std::string& field) const {
        // Static because the function returns a reference; a local array would be gone by the time
        // the caller loops over it.
        static const json empty = json::array();
        const json* value = find(field);
        if (value == nullptr) {
            return empty;
        }
        if (!value->is_array()) {
            fail(field, "a list is required");
        }
        return *value;
    }

private:
    const json& object_;
    std::string place_;
};

// Gives the industries back as JSON text, rebuilt from checked values. Without a "hangye" list the
// result is "[]".
std::string industries(const Fields& entry) {
    json out = json::array();
    const json& list = entry.list("hangye");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Fields industry(list[i], entry.place() + ": hangye[" + std::to_string(i) + "]");
        const auto value = industry.number("value");
        // Here the percent is required, and both 0 and 100 are allowed.
        if (!value || *value < 0 || *value > 100) {
            industry.fail("value", "a percent from 0 to 100 is required");
        }
        // Only the name and value are copied, so other fields in the file do not reach the stored
        // text.
        out.push_back({{"name", industry.text("name")}, {"value", *value}});
    }
    return out.dump();
}

IndexConstituent constituent(const Fields& fields) {
    // Braced initialization evaluates from left to right, so the fields are checked in this order
    // and the first faulty one is reported.
    IndexConstituent row{fields.text("stock_name"), fields.text("stock_code"), fields.optionalText("baogaoqi"),
                         fields.number("weight"), fields.figures(constituentFigureKeys)};
    // The weight may be missing, but one that is given must be a percent.
    if (row.weight && (*row.weight < 0 || *row.weight > 100)) {
        fields.fail("weight", "a percent from 0 to 100 is required");
    }
    return row;
}

IndexFund fund(const Fields& fields) {
    // Only the name and code are required; cost, size figure and type may be absent.
    return IndexFund{fields.text("name"), fields.text("code"), fields.number("xs_cost"), fields.number("guimo"),
                     fields.optionalText("type")};
}

// "indices[3]", followed by the code and provider when they can be read, which name the entry in
// every message about it.
std::string entryPlace(const json& value, std::size_t position) {
    std::string place = "indices[" + std::to_string(position) + "]";
    // Runs before the entry has been validated, so it tests each step itself. The order matters:
    // contains must precede the const operator[], which may not be used with a missing key.
    if (value.is_object() && value.contains("code") && value["code"].is_string() && value.contains("provider") &&
        value["provider"].is_string()) {
        place += " (" + value["code"].get<std::string>() + " " + value["provider"].get<std::string>() + ")";
    }
    return place;
}

IndexRecord indexRecord(const json& value, const std::string& place) {
    const Fields entry(value, place);
    IndexRecord record;
    const json* bdid = entry.find("bdid");
    // A fraction, a quoted number and even 5.0 are refused, since the parser stores only plain
    // integers as integers.
    if (bdid == nullptr || !bdid->is_number_integer() || bdid->get<long long>() <= 0) {
        entry.fail("bdid", "a positive whole number is required");
    }
    record.bdid = bdid->get<long long>();
    record.code = entry.text("code");
    record.provider = entry.text("provider");
    record.name = entry.text("name");
    record.secid = entry.text("secid");
    record.category = entry.text("category");
    // The message below spells the categories out, so it has to be changed together with
    // indexCategories.
    if (std::find(indexCategories.begin(), indexCategories.end(), record.category) == indexCategories.end()) {
        entry.fail("category", "one of broad, sector, theme, bond, overseas, commodity is required");
    }
    // These three texts fall back to "" when absent, whereas zxbgq further down stays empty as an
    // optional.
    record.changeType = entry.optionalText("change_type").value_or("");
    record.site = entry.optionalText("site").value_or("");
    // The digest is the one field read with multiLine set.
    record.digest = entry.optionalText("digest", true).value_or("");
    record.hangyeData = industries(entry);
    record.zxbgq = entry.optionalText("zxbgq");
    record.figures = entry.figures(listFigureKeys);
    const json& constituents = entry.list("constituents");
    // The size is checked before the loop, so an oversized list is refused without parsing its
    // rows.
    if (constituents.size() > maxConstituents) {
        entry.fail("constituents", "at most " + std::to_string(maxConstituents) + " are allowed");
    }
    for (std::size_t i = 0; i < constituents.size(); ++i) {
        // Each row gets its own place, so a fault reads like "indices[3]: constituents[5]: field
        // ...".
        record.constituents.push_back(constituent(Fields(constituents[i], place + ": constituents[" + std::to_string(i) + "]")));
    }
    const json& funds = entry.list("funds");
    for (std::size_t i = 0; i < funds.size(); ++i) {
        record.funds.push_back(fund(Fields(funds[i], place + ": funds[" + std::to_string(i) + "]")));
    }
    return record;
}

} // namespace

std::vector<IndexRecord> parseIndexUniverse(const std::string& fileText) {
    // The false argument makes the parser return a discarded value instead of throwing, so that
    // bad JSON is reported as an ImportError like other faults.
    const json document = json::parse(fileText, nullptr, false);
    if (document.is_discarded()) {
        throw ImportError("the file is not valid JSON");
    }
    const Fields top(document, "the file");
    const json* indices = top.find("indices");
    // An empty list is refused too, so a successful import has at least one record.
    if (indices == nullptr || !indices->is_array() || indices->empty()) {
        top.fail("indices", "a non-empty list is required");
    }
    std::vector<IndexRecord> records;
    std::set<long long> bdids;
    std::set<std::pair<std::string, std::string>> codes;
    for (std::size_t i = 0; i < indices->size(); ++i) {
        // Worked out before parsing the entry, because faults inside it and the duplicate checks
        // below both use it.
        const std::string place = entryPlace((*indices)[i], i);
        IndexRecord record = indexRecord((*indices)[i], place);
        // The second member of insert's result is false when the value was already there.
        if (!bdids.insert(record.bdid).second) {
            throw ImportError(place + ": field \"bdid\": " + std::to_string(record.bdid) + " is used by an earlier entry");
        }
        // The pair has to be unique, not the code alone: two providers may use the same code.
        if (!codes.insert({record.code, record.provider}).second) {
            throw ImportError(place + ": fields \"code\" and \"provider\": " + record.code + " " + record.provider +
                              " is used by an earlier entry");
        }
        // Moved only after the checks, which still read the record's code and provider for their
        // messages.
        records.push_back(std::move(record));
    }
    return records;
}
