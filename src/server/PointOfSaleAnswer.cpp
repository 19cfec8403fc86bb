#include "server/PointOfSaleAnswer.h"

#include "model/IsoDateTime.h"
#include "server/ServerCall.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

#include <cmath>
#include <limits>
#include <new>

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;
using Kind = TransactionRecord::Kind;

// What simdjson made of an answer: read; refused (QJsonDocument then decides); or too large
// for the memory this computer has.
enum class Outcome { Read, Refused, TooLarge };

Outcome outcomeOf(error_code error)
{
    if (error == simdjson::SUCCESS)
        return Outcome::Read;
    if (error == simdjson::CAPACITY || error == simdjson::MEMALLOC)
        return Outcome::TooLarge;
    return Outcome::Refused;
}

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
            READ_OR_RETURN(field.unescaped_key().get(key));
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
        READ_OR_RETURN(value.get_string().get(text));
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
        READ_OR_RETURN(member.unescaped_key().get(key));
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

bool startsAnObject(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return c == '{';
    }
    return false;
}

// The reading QJsonDocument gives (ServerCall::decode), with the charges turned into records.
PointOfSaleAnswer readWithQt(const RawReply &raw, bool withItems)
{
    PointOfSaleAnswer read;
    read.answer = ServerCall::decode(raw);
    if (!read.answer || read.answer->statusCode != 200 || !read.answer->body.isObject())
        return read;
    QJsonObject record = read.answer->body.toObject();
    const QJsonValue transactions = record.value(QStringLiteral("transactions"));
    if (!transactions.isArray())
        return read;
    if (withItems) {
        auto items = std::make_shared<TransactionList>();
        const QJsonArray array = transactions.toArray();
        items->reserve(array.size());
        for (const QJsonValue &value : array)
            items->append(TransactionRecord::fromJson(value.toObject()));
        read.items = std::move(items);
    }
    record.insert(QStringLiteral("transactions"), QJsonArray());
    read.answer->body = record;
    return read;
}

} // namespace

// For sign-in, when the whole answer cannot be read here: its fields before "transactions".
PointOfSaleAnswer fieldsBeforeTransactions(const RawReply &raw)
{
    PointOfSaleAnswer none;
    none.tooLarge = true;
    const qsizetype at = raw.body.isEmpty() || raw.fieldsOnly ? -1 : transactionsValueAt(raw.body);
    if (at < 0)
        return none;
    RawReply fields;
    fields.answered = raw.answered;
    fields.statusCode = raw.statusCode;
    fields.contentType = raw.contentType;
    fields.fieldsOnly = true;
    fields.body = raw.body.first(at) + "null}";
    return readPointOfSale(std::move(fields), false);
}

PointOfSaleAnswer readPointOfSale(RawReply raw, bool withItems)
{
    PointOfSaleAnswer read;
    try {
        if (raw.answered && raw.statusCode == 200 && ServerCall::isJsonContentType(raw.contentType) &&
            startsAnObject(raw.body)) {
            for (int attempt = 0; attempt < 2; ++attempt) {
                if (raw.body.capacity() - raw.body.size() < qsizetype(simdjson::SIMDJSON_PADDING))
                    raw.body.reserve(raw.body.size() + qsizetype(simdjson::SIMDJSON_PADDING));
                FastRead fast;
                bool refusedByQt = false;
                const error_code error = readObject(raw.body, withItems, fast, refusedByQt);
                const Outcome outcome = refusedByQt ? Outcome::Refused : outcomeOf(error);
                if (outcome == Outcome::TooLarge)
                    return withItems ? PointOfSaleAnswer{std::nullopt, nullptr, true} : fieldsBeforeTransactions(raw);
                if (outcome == Outcome::Read) {
                    raw.body = QByteArray(); // the bytes go as soon as the records exist
                    HttpAnswer answer;
                    answer.statusCode = raw.statusCode;
                    answer.body = fast.record;
                    read.answer = answer;
                    read.items = std::move(fast.items);
                    return read;
                }
                // Malformed UTF-8 is read as text in which it became U+FFFD, as decode does.
                if (error != simdjson::UTF8_ERROR || attempt > 0)
                    break;
                raw.body = QString::fromUtf8(raw.body).toUtf8();
            }
        }
        return readWithQt(raw, withItems);
    } catch (const std::bad_alloc &) {
        if (!withItems) {
            try {
                return fieldsBeforeTransactions(raw);
            } catch (const std::bad_alloc &) {
            }
        }
        PointOfSaleAnswer none;
        none.tooLarge = true;
        return none;
    }
}

qsizetype transactionsValueAt(QByteArrayView bytes)
{
    static constexpr QByteArrayView wanted("\"transactions\"");
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < size && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r'))
            ++i;
    };
    // Past a string that starts at i; false when the bytes end inside it.
    const auto skipString = [&] {
        for (++i; i < size; ++i) {
            if (bytes[i] == '\\')
                ++i;
            else if (bytes[i] == '"')
                return ++i, true;
        }
        return false;
    };
    skipSpace();
    if (i >= size || bytes[i] != '{')
        return -1;
    ++i;
    for (;;) {
        skipSpace();
        if (i >= size || bytes[i] != '"')
            return -1;
        const qsizetype keyStart = i;
        if (!skipString())
            return -1;
        const bool isWanted = bytes.sliced(keyStart, i - keyStart) == wanted;
        skipSpace();
        if (i >= size || bytes[i] != ':')
            return -1;
        ++i;
        skipSpace();
        if (isWanted)
            return i < size ? i : -1;
        // Past the value, to the comma at this level.
        int depth = 0;
        for (;;) {
            if (i >= size)
                return -1;
            const char c = bytes[i];
            if (c == '"') {
                if (!skipString())
                    return -1;
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']') {
                if (depth == 0)
                    return -1; // the object ended without the key
                --depth;
            } else if (c == ',' && depth == 0) {
                ++i;
                break;
            }
            ++i;
        }
    }
}
