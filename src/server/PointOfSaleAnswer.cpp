/*
 * Reads the point of sale's answer into its plain fields and, on request, a list of transaction
 * records. readPointOfSale tries the fast reader first and leaves whatever that does not handle to
 * the Qt-based reading. When an answer is too large or memory runs out, a call without items
 * retries with only the fields that precede "transactions", cut out of the raw bytes; otherwise
 * the result is marked tooLarge.
 */
#include "server/PointOfSaleAnswer.h"

#include "server/PointOfSaleFastRead.h"
#include "server/ServerCall.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <new>

namespace {

bool startsAnObject(const QByteArray &bytes)
{
    // Only the first byte after JSON whitespace decides; an empty or blank body gives false.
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
    // Errors and bodies that are not objects go back as decoded, with items left null.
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
        // An element that is not an object becomes an empty one, so the list keeps the array's
        // length and order.
        for (const QJsonValue &value : array)
            items->append(TransactionRecord::fromJson(value.toObject()));
        read.items = std::move(items);
    }
    // The key stays as an empty array, so the body does not carry the rows a second time; this
    // happens without items too.
    record.insert(QStringLiteral("transactions"), QJsonArray());
    read.answer->body = record;
    return read;
}

// For sign-in, when the whole answer cannot be read here: its fields before "transactions".
PointOfSaleAnswer fieldsBeforeTransactions(const RawReply &raw)
{
    PointOfSaleAnswer none;
    none.tooLarge = true;
    // fieldsOnly marks a body that was already cut. Refusing it here ends the recursion through
    // readPointOfSale after one round.
    std::optional<QByteArray> body = raw.fieldsOnly ? std::nullopt : fieldsWithoutTransactions(raw.body);
    if (!body)
        return none;
    RawReply fields;
    fields.answered = raw.answered;
    fields.statusCode = raw.statusCode;
    fields.contentType = raw.contentType;
    fields.fieldsOnly = true;
    fields.body = std::move(*body);
    return readPointOfSale(std::move(fields), false);
}

} // namespace

PointOfSaleAnswer readPointOfSale(RawReply raw, bool withItems)
{
    namespace fast = PointOfSaleFastRead;
    PointOfSaleAnswer read;
    try {
        if (raw.answered && raw.statusCode == 200 && ServerCall::isJsonContentType(raw.contentType) &&
            startsAnObject(raw.body)) {
            // The second pass happens only after the UTF-8 repair below; every other outcome
            // returns or breaks in the first.
            for (int attempt = 0; attempt < 2; ++attempt) {
                // The fast reader gets at least this much spare room behind the text. The check
                // sits inside the loop because the repaired body is a new array with its own
                // capacity.
                if (raw.body.capacity() - raw.body.size() < fast::padding)
                    raw.body.reserve(raw.body.size() + fast::padding);
                fast::Result result = fast::read(raw.body, withItems);
                if (result.outcome == fast::Outcome::TooLarge)
                    return withItems ? PointOfSaleAnswer{std::nullopt, nullptr, true} : fieldsBeforeTransactions(raw);
                if (result.outcome == fast::Outcome::Read) {
                    raw.body = QByteArray(); // the bytes go as soon as the records exist
                    HttpAnswer answer;
                    answer.statusCode = raw.statusCode;
                    answer.body = std::move(result.record);
                    read.answer = answer;
                    read.items = std::move(result.items);
                    return read;
                }
                // Malformed UTF-8 is read as text in which it became U+FFFD, as decode does.
                if (result.outcome != fast::Outcome::MalformedUtf8 || attempt > 0)
                    break;
                // The repaired text can be longer than the original: a stray 0xFF byte becomes the
                // three bytes of U+FFFD.
                raw.body = QString::fromUtf8(raw.body).toUtf8();
            }
        }
        return readWithQt(raw, withItems);
    } catch (const std::bad_alloc &) {
        // Sign-in can do without the transactions, so the much smaller cut body gets a try; if
        // that runs out of memory as well, control falls through to the tooLarge result.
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

namespace {

// Where, in the bytes of a JSON object, the value of its own key "transactions" starts;
// -1 when the bytes end first or the key is not there.
qsizetype transactionsValueAt(QByteArrayView bytes)
{
    // The quotes are included because the key is compared as raw bytes, from its opening to its
    // closing quote.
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
            // Steps over the escaped character as well, so the \" in "a\"b" does not end the
            // string.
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
        // The bytes may stop right after the colon, in which case there is no value to point at.
        if (isWanted)
            return i < size ? i : -1;
        // Past the value, to the comma at this level.
        int depth = 0;
        // In {"a":[1,{"b":2}],"transactions":[]} the comma inside the array is met at depth 1 and
        // passed over; the one after ] is at depth 0 and ends the value. Keys inside nested values
        // are therefore never compared.
        for (;;) {
            if (i >= size)
                return -1;
            const char c = bytes[i];
            // Strings are skipped whole, so brackets and commas inside them do not affect the
            // depth.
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

} // namespace

// The input may be cut off anywhere after the value of "transactions" has begun, since nothing
// behind that point is examined. Fields that follow the key are dropped.
std::optional<QByteArray> fieldsWithoutTransactions(QByteArrayView bytes)
{
    const qsizetype at = transactionsValueAt(bytes);
    if (at < 0)
        return std::nullopt;
    // For {"id":7,"transactions":[... the value starts at 23, and the result is
    // {"id":7,"transactions":null}, a complete object again.
    return bytes.first(at).toByteArray() + "null}";
}
