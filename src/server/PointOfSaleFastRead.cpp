#include "server/PointOfSaleFastRead.h"

#include "model/IsoDateTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

#include <cmath>
#include <limits>

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;
using Kind = TransactionRecord::Kind;

#define READ_OR_RETURN(expression)                                                                                     \
    do {                                                                                                               \
        if (const error_code e = (expression); e != simdjson::SUCCESS)                                                 \
            return e;                                                                                                  \
    } while (false)

// A number simdjson reads as zero or as a subnormal although it has a digit other than
// zero before its exponent: QJsonDocument refuses some of these, so it decides.
bool underflows(std::string_view token, double value)
{
    if (value != 0 && std::fabs(value) >= std::numeric_limits<double>::min())
        return false;
    for (const char c : token) {
        if (c == 'e' || c == 'E')
            break;
        if (c >= '1' && c <= '9')
            return true;
    }
    return false;
}

error_code readNumber(od::value value, od::number &number)
{
    const std::string_view token = value.raw_json_token();
    READ_OR_RETURN(value.get_number().get(number));
    if (number.is_double() && underflows(token, number.get_double()))
        return simdjson::NUMBER_ERROR;
    return simdjson::SUCCESS;
}

// A key as it is written when it has no escape, read in place: only a key with one is
// unescaped into the parser's string buffer, which otherwise grows by every key of the list.
error_code keyOf(simdjson::simdjson_result<od::field> &member, std::string_view &key)
{
    if (member.error() != simdjson::SUCCESS)
        return member.error();
    od::field &field = member.value_unsafe();
    const char *raw = field.key().raw();
    for (const char *at = raw;; ++at) {
        if (*at == '"') {
            key = std::string_view(raw, size_t(at - raw));
            return simdjson::SUCCESS;
        }
        if (*at == '\\')
            return field.unescaped_key().get(key);
    }
}

// A string's text, read in place when it has no escape (the scan before parsing has
// checked its UTF-8 and control characters); one with an escape is unescaped.
error_code stringOf(od::value &value, std::string_view &text)
{
    const std::string_view token = value.raw_json_token();
    if (token.find('\\') != std::string_view::npos)
        return value.get_string().get(text);
    const size_t close = token.rfind('"');
    if (token.size() < 2 || token.front() != '"' || close == 0 || close == std::string_view::npos)
        return value.get_string().get(text);
    text = token.substr(1, close - 1);
    return simdjson::SUCCESS;
}

// Checks a value that is not kept, as strictly as a full parse would: a string's escapes,
// a number's form, the literals, everything inside objects and lists.
error_code check(od::value value)
{
    od::json_type type;
    READ_OR_RETURN(value.type().get(type));
    switch (type) {
    case od::json_type::object: {
        od::object object;
        READ_OR_RETURN(value.get_object().get(object));
        for (auto field : object) {
            std::string_view key;
            READ_OR_RETURN(keyOf(field, key));
            od::value inner;
            READ_OR_RETURN(field.value().get(inner));
            READ_OR_RETURN(check(inner));
        }
        return simdjson::SUCCESS;
    }
    case od::json_type::array: {
        od::array array;
        READ_OR_RETURN(value.get_array().get(array));
        for (auto element : array) {
            od::value inner;
            READ_OR_RETURN(element.get(inner));
            READ_OR_RETURN(check(inner));
        }
        return simdjson::SUCCESS;
    }
    case od::json_type::string: {
        // The scan before parsing has checked the UTF-8 and the control characters: only an
        // escape can still be wrong (a QR picture's base64 has none).
        const std::string_view token = value.raw_json_token();
        if (token.find('\\') == std::string_view::npos)
            return simdjson::SUCCESS;
        std::string_view text;
        return value.get_string().get(text);
    }
    case od::json_type::number: {
        od::number number;
        return readNumber(value, number);
    }
    case od::json_type::boolean: {
        bool flag = false;
        return value.get_bool().get(flag);
    }
    case od::json_type::null: {
        bool isNull = false;
        READ_OR_RETURN(value.is_null().get(isNull));
        return isNull ? simdjson::SUCCESS : simdjson::INCORRECT_TYPE;
    }
    }
    return simdjson::INCORRECT_TYPE;
}

// A number as QJsonValue keeps it: an integral value that fits 64 bits is an integer.
void setNumber(TransactionRecord::Field &field, od::number number)
{
    if (number.is_int64()) {
        field.kind = Kind::Integer;
        field.integer = number.get_int64();
        field.number = double(field.integer);
        return;
    }
    const double d = number.is_uint64() ? double(number.get_uint64()) : number.get_double();
    field.number = d;
    if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
        field.kind = Kind::Integer;
        field.integer = qint64(d);
    } else {
        field.kind = Kind::Double;
    }
}

error_code readField(od::value value, TransactionRecord::Field &field)
{
    field = {};
    od::json_type type;
    READ_OR_RETURN(value.type().get(type));
    switch (type) {
    case od::json_type::string: {
        std::string_view text;
        READ_OR_RETURN(stringOf(value, text));
        field.kind = Kind::String;
        field.text = QByteArrayView(text.data(), qsizetype(text.size()));
        return simdjson::SUCCESS;
    }
    case od::json_type::number: {
        od::number number;
        READ_OR_RETURN(readNumber(value, number));
        setNumber(field, number);
        return simdjson::SUCCESS;
    }
    case od::json_type::null:
        field.kind = Kind::Null;
        return check(value);
    default:
        field.kind = Kind::Other;
        return check(value);
    }
}

// The fields of one charge; the others (the QR picture among them) are only checked.
error_code readCharge(od::value value, TransactionRecord::Fields &fields, bool &isObject)
{
    od::json_type type;
    READ_OR_RETURN(value.type().get(type));
    isObject = type == od::json_type::object;
    if (!isObject)
        return check(value); // an empty charge
    od::object object;
    READ_OR_RETURN(value.get_object().get(object));
    for (auto member : object) {
        std::string_view key;
        READ_OR_RETURN(keyOf(member, key));
        od::value inner;
        READ_OR_RETURN(member.value().get(inner));
        TransactionRecord::Field *field = nullptr;
        if (key == "payment_id")
            field = &fields.paymentId;
        else if (key == "transaction_reference")
            field = &fields.reference;
        else if (key == "qr_code_base64")
            field = &fields.qrCode;
        else if (key == "link_payment")
            field = &fields.link;
        else if (key == "payment_status")
            field = &fields.status;
        else if (key == "price")
            field = &fields.price;
        else if (key == "created_at")
            field = &fields.createdAt;
        if (field == &fields.qrCode) {
            // Only its kind is kept: no history screen shows the picture.
            od::json_type qrType;
            READ_OR_RETURN(inner.type().get(qrType));
            fields.qrCode = {};
            fields.qrCode.kind = qrType == od::json_type::string ? Kind::String
                                 : qrType == od::json_type::null ? Kind::Null
                                                                 : Kind::Other;
            READ_OR_RETURN(check(inner));
        } else if (field) {
            READ_OR_RETURN(readField(inner, *field));
        } else {
            READ_OR_RETURN(check(inner));
        }
    }
    return simdjson::SUCCESS;
}

// A value as QJsonDocument reads its text; none when it refuses it.
std::optional<QJsonValue> qtValue(std::string_view text)
{
    QByteArray wrapped;
    wrapped.reserve(qsizetype(text.size()) + 2);
    wrapped.append('[').append(text.data(), qsizetype(text.size())).append(']');
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

error_code rawText(od::value value, std::string_view &text)
{
    od::json_type type;
    READ_OR_RETURN(value.type().get(type));
    if (type == od::json_type::object) {
        od::object object;
        READ_OR_RETURN(value.get_object().get(object));
        return object.raw_json().get(text);
    }
    if (type == od::json_type::array) {
        od::array array;
        READ_OR_RETURN(value.get_array().get(array));
        return array.raw_json().get(text);
    }
    text = value.raw_json_token();
    return simdjson::SUCCESS;
}

struct FastRead {
    QJsonObject record;
    std::shared_ptr<TransactionList> items;
};

error_code readObject(const QByteArray &bytes, bool withItems, FastRead &out, bool &refusedByQt)
{
    od::parser parser;
    od::document document;
    READ_OR_RETURN(
        parser.iterate(simdjson::padded_string_view(bytes.constData(), size_t(bytes.size()), size_t(bytes.capacity())))
            .get(document));
    od::object top;
    READ_OR_RETURN(document.get_object().get(top));
    IsoInstants instants;
    for (auto member : top) {
        std::string_view key;
        READ_OR_RETURN(member.unescaped_key().get(key));
        od::value value;
        READ_OR_RETURN(member.value().get(value));
        const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
        od::json_type type;
        READ_OR_RETURN(value.type().get(type));
        if (key == "transactions" && type == od::json_type::array) {
            od::array array;
            READ_OR_RETURN(value.get_array().get(array));
            auto items = std::make_shared<TransactionList>();
            if (withItems) {
                // One allocation of the list's size: a list grown step by step leaves its
                // earlier copies behind as freed memory the allocator keeps.
                size_t count = 0;
                READ_OR_RETURN(array.count_elements().get(count));
                items->reserve(qsizetype(count));
            }
            for (auto element : array) {
                od::value charge;
                READ_OR_RETURN(element.get(charge));
                if (!withItems) {
                    READ_OR_RETURN(check(charge));
                    continue;
                }
                TransactionRecord::Fields fields;
                bool isObject = false;
                READ_OR_RETURN(readCharge(charge, fields, isObject));
                items->append(isObject ? TransactionRecord(fields, instants) : TransactionRecord());
            }
            out.items = withItems ? std::move(items) : nullptr;
            out.record.insert(name, QJsonArray());
            continue;
        }
        if (key == "transactions")
            out.items.reset();
        std::string_view text;
        READ_OR_RETURN(rawText(value, text));
        const std::optional<QJsonValue> parsed = qtValue(text);
        if (!parsed) {
            refusedByQt = true;
            return simdjson::TAPE_ERROR;
        }
        out.record.insert(name, *parsed);
    }
    // Anything after the object is refused, as QJsonDocument refuses it.
    if (document.current_location().error() == simdjson::SUCCESS)
        return simdjson::TRAILING_CONTENT;
    return simdjson::SUCCESS;
}

} // namespace

static_assert(PointOfSaleFastRead::padding >= qsizetype(simdjson::SIMDJSON_PADDING));

PointOfSaleFastRead::Result PointOfSaleFastRead::read(const QByteArray &bytes, bool withItems)
{
    FastRead fast;
    bool refusedByQt = false;
    const error_code error = readObject(bytes, withItems, fast, refusedByQt);
    Result result;
    if (refusedByQt)
        result.outcome = Outcome::Refused;
    else if (error == simdjson::UTF8_ERROR)
        result.outcome = Outcome::MalformedUtf8;
    else if (error == simdjson::SUCCESS)
        result.outcome = Outcome::Read;
    else if (error == simdjson::CAPACITY || error == simdjson::MEMALLOC)
        result.outcome = Outcome::TooLarge;
    else
        result.outcome = Outcome::Refused;
    if (result.outcome == Outcome::Read) {
        result.record = std::move(fast.record);
        result.items = std::move(fast.items);
    }
    return result;
}
