/*
 * Draws random server answers, from valid to badly damaged, to try a client against, and words a
 * tally of the outcome. For JSON, draw() has jsonBody() choose the body, which may damage one key
 * through mutated() and hostileValue(); drawPicture() chooses picture bytes instead. Both then let
 * drawStatusAndDelivery() add the status, headers and timing, and extend a description of what was
 * drawn. All choices come from one seeded generator, so the same seed, inputs and order of calls
 * repeat a run, and adding or moving a single draw changes those after it.
 */
#include "HostileCampaign.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

// `deadlineMs` is the time after which an answer counts as too late, and `serverBase` is put in
// front of the path in redirects that stay on the server.
HostileAnswers::HostileAnswers(quint32 seed, int deadlineMs, QString serverBase)
    : m_random(seed)
    , m_deadlineMs(deadlineMs)
    , m_serverBase(std::move(serverBase))
{
}

// Built on first use and kept until the program ends, so the returned reference stays valid.
const QStringList &HostileAnswers::serverMessages()
{
    static const QStringList messages{
        QStringLiteral("Código de acesso inválido."),
        QStringLiteral("Serviço indisponível, tente mais tarde."),
        QStringLiteral("Limite diário atingido."),
        QStringLiteral("Pagamento não encontrado."),
    };
    return messages;
}

// Returns an index with a chance proportional to its weight. With {12, 34, 5} a roll of 20 is not
// below 12, becomes 8, and is below 34, so the result is 1. Weights must not be negative and their
// sum must be at least 1, or the range passed to between() is empty.
int HostileAnswers::pick(const QList<int> &weights)
{
    int total = 0;
    for (int w : weights)
        total += w;
    int roll = between(0, total - 1);
    for (int i = 0; i < weights.size(); ++i) {
        if (roll < weights.at(i))
            return i;
        roll -= weights.at(i);
    }
    // Not reached with valid weights, since the roll is below their sum.
    return int(weights.size()) - 1;
}

// Both ends are included, and `low` must not exceed `high`.
int HostileAnswers::between(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(m_random);
}

QJsonValue HostileAnswers::hostileValue()
{
    switch (between(0, 11)) {
    case 0:
        return QJsonValue(QJsonValue::Null);
    case 1:
        return QStringLiteral("texto");
    case 2:
        return QString();
    case 3:
        return 1e308;
    case 4:
        return -1;
    case 5:
        return 9007199254740993.0; // past the integers a double holds exactly
    case 6:
        return true;
    case 7:
        return QJsonArray{1, QStringLiteral("dois")};
    case 8:
        return QJsonObject{{QStringLiteral("x"), 1}};
    // The largest negative double is still finite, so it is written as a number; an infinity would
    // become null in Qt's JSON.
    case 9:
        return std::numeric_limits<double>::lowest();
    case 10:
        // Shaped like a timestamp, but with month 13, day 45 and hour 99.
        return QStringLiteral("2024-13-45T99:99:99");
    default:
        return serverMessages().at(between(0, int(serverMessages().size()) - 1));
    }
}

// `valid` with one key, at any depth (array items included), replaced by a hostile value
// or removed.
QJsonObject HostileAnswers::mutated(const QJsonObject &valid, QString *what)
{
    QJsonObject copy = valid;
    // There is no key to choose from, and between(0, -1) would be an invalid range. `what` is left
    // as it was.
    if (copy.isEmpty())
        return copy;
    const QStringList keys = copy.keys();
    const QString key = keys.at(between(0, int(keys.size()) - 1));
    const QJsonValue current = copy.value(key);
    // Half of the non-empty arrays have one item damaged; the rest go on to the end, where the
    // whole array is replaced or removed.
    if (current.isArray() && !current.toArray().isEmpty() && between(0, 1) == 0) {
        QJsonArray items = current.toArray();
        const int index = between(0, int(items.size()) - 1);
        // Two times in three an object item is damaged from within, giving a path such as
        // "items[2].name missing"; otherwise the whole item is replaced.
        if (items.at(index).isObject() && between(0, 2) > 0) {
            QString inner;
            items[index] = mutated(items.at(index).toObject(), &inner);
            *what = QStringLiteral("%1[%2].%3").arg(key).arg(index).arg(inner);
        } else {
            items[index] = hostileValue();
            *what = QStringLiteral("%1[%2] hostile").arg(key).arg(index);
        }
        copy.insert(key, items);
        return copy;
    }
    if (current.isObject() && between(0, 1) == 0) {
        QString inner;
        // Each call goes one level down into a finite value, so the recursion ends.
        copy.insert(key, mutated(current.toObject(), &inner));
        *what = key + QLatin1Char('.') + inner;
        return copy;
    }
    // One time in five the key is removed; otherwise its value is replaced.
    if (between(0, 4) == 0) {
        copy.remove(key);
        *what = key + QStringLiteral(" missing");
    } else {
        // Kept in a variable because the description must show the very value inserted. It is
        // wrapped in an array there, as a QJsonDocument takes only an array or an object, so null
        // reads "key = [null]".
        const QJsonValue value = hostileValue();
        copy.insert(key, value);
        *what = key + QStringLiteral(" = ") +
                QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    }
    return copy;
}

QByteArray HostileAnswers::jsonBody(const QJsonObject &valid, QString *what)
{
    const QByteArray validBytes = QJsonDocument(valid).toJson(QJsonDocument::Compact);
    // The weights add up to 100 and so read as percentages: 12 for a valid body, 34 for one
    // damaged key, 1 for the 20 MB body. Their order is that of the cases, with the thirteenth
    // going to default.
    switch (pick({12, 34, 5, 8, 8, 4, 5, 6, 1, 3, 4, 4, 6})) {
    case 0:
        *what = QStringLiteral("valid body");
        return validBytes;
    case 1: {
        QString key;
        const QJsonObject changed = mutated(valid, &key);
        *what = QStringLiteral("one key: ") + key;
        return QJsonDocument(changed).toJson(QJsonDocument::Compact);
    }
    case 2:
        *what = QStringLiteral("empty body");
        return {};
    case 3:
        *what = QStringLiteral("truncated JSON");
        // At least one byte is kept and at least one cut: even "{}" has two bytes and is cut to
        // one.
        return validBytes.left(between(1, std::max(1, int(validBytes.size()) - 1)));
    case 4: {
        // None of these is an object, so a reader that goes straight for its keys finds none. The
        // magnitude of -0.5e400 is beyond what a double can hold.
        static const QList<QByteArray> bare{"42", "\"texto\"", "true", "null", "[]", "-0.5e400", "\"\""};
        const QByteArray value = bare.at(between(0, int(bare.size()) - 1));
        *what = QStringLiteral("bare value ") + QString::fromUtf8(value);
        return value;
    }
    case 5: {
        // A depth of 3 would give {"a":{"a":{"a":1}}}. The braces balance, so only the depth is
        // unusual.
        const int depth = between(200, 5000);
        *what = QStringLiteral("nesting %1 deep").arg(depth);
        QByteArray nested;
        for (int i = 0; i < depth; ++i)
            nested += "{\"a\":";
        nested += "1";
        nested += QByteArray(depth, '}');
        return nested;
    }
    case 6: {
        *what = QStringLiteral("invalid UTF-8 in the message");
        // The literal is split because a hex escape takes in every hex digit that follows, and the
        // "d" of "digo" is one. \xf3 and \xe1 are accented letters in Latin-1 but are not valid
        // UTF-8 here, and \xff and \xfe occur nowhere in UTF-8.
        return "{\"message\":\"C\xf3"
               "digo \xff\xfe inv\xe1lido\",\"error\":true}";
    }
    case 7: {
        const QString message = serverMessages().at(between(0, int(serverMessages().size()) - 1));
        *what = QStringLiteral("server message");
        return QJsonDocument(QJsonObject{{QStringLiteral("message"), message}, {QStringLiteral("error"), true}})
            .toJson(QJsonDocument::Compact);
    }
    case 8: {
        *what = QStringLiteral("20 MB body");
        QByteArray huge = "{\"message\":\"";
        // Joined as raw bytes, with 20,971,520 letters inside the message; the result is still
        // well-formed JSON.
        huge += QByteArray(20 * 1024 * 1024, 'a');
        huge += "\"}";
        return huge;
    }
    case 9: {
        *what = QStringLiteral("random bytes");
        QByteArray bytes(between(1, 2000), '\0');
        for (char &c : bytes)
            c = char(between(0, 255));
        return bytes;
    }
    case 10:
        *what = QStringLiteral("HTML page");
        return "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>";
    case 11:
        *what = QStringLiteral("JSON with a byte-order mark");
        return "\xef\xbb\xbf" + validBytes;
    default: {
        *what = QStringLiteral("valid body with extra keys");
        QJsonObject extra = valid;
        // The valid keys stay, so a reader that looks up only its own keys is not disturbed.
        extra.insert(QStringLiteral("unexpected"), QJsonObject{{QStringLiteral("deep"), QJsonArray{1, 2, 3}}});
        return QJsonDocument(extra).toJson(QJsonDocument::Compact);
    }
    }
}

void HostileAnswers::drawStatusAndDelivery(Drawn &drawn)
{
    static const QList<int> statuses{200, 201, 204, 301, 302, 307, 400, 401, 403, 404, 409, 422, 429, 500, 502, 503};
    // Matched to the statuses by position, so both lists must keep the same length. The sum is 98,
    // which gives status 200 about 61 percent. The status is drawn without regard to the body, so
    // a 500 may carry a valid one.
    static const QList<int> statusWeights{60, 2, 3, 2, 2, 1, 3, 4, 2, 4, 1, 3, 2, 5, 2, 2};
    sandbox::ScriptedAnswer &a = drawn.answer;
    a.status = statuses.at(pick(statusWeights));
    drawn.description += QStringLiteral(", status %1").arg(a.status);
    // Applies to the three redirect statuses in the list; a redirect gets no Location, one on the
    // same server, one without TLS or one that is not a URL.
    if (a.status >= 300 && a.status < 400) {
        switch (between(0, 3)) {
        case 0:
            drawn.description += QStringLiteral(" without Location");
            break;
        case 1:
            a.headers.append(qMakePair(QByteArray("Location"),
                                       QByteArray((m_serverBase + QStringLiteral("/api/elsewhere")).toUtf8())));
            drawn.description += QStringLiteral(" to another path");
            break;
        case 2:
            a.headers.append(qMakePair(QByteArray("Location"), QByteArray("http://127.0.0.1:9/insecure")));
            drawn.description += QStringLiteral(" to plain HTTP");
            break;
        default:
            a.headers.append(qMakePair(QByteArray("Location"), QByteArray("::not a url::")));
            drawn.description += QStringLiteral(" to a broken address");
            break;
        }
    }

    static const QList<QByteArray> types{"application/json; charset=utf-8",
                                         "application/json",
                                         "application/json; charset=iso-8859-1",
                                         "text/html; charset=utf-8",
                                         "",
                                         "application/problem+json",
                                         "text/plain"};
    // One weight for each type above, in the same order, adding up to 100.
    a.contentType = types.at(pick({50, 15, 5, 8, 8, 8, 6}));
    drawn.description += QStringLiteral(", type '%1'").arg(QString::fromLatin1(a.contentType));

    // At most one delivery fault is drawn per answer, and 82 percent have none.
    switch (pick({82, 8, 4, 4, 2})) {
    case 0:
        break;
    case 1:
        a.delayMs = between(50, 400);
        drawn.description += QStringLiteral(", %1 ms late").arg(a.delayMs);
        break;
    case 2:
        a.dropConnection = true;
        drawn.description += QStringLiteral(", connection dropped");
        break;
    case 3:
        a.cutShort = true;
        drawn.description += QStringLiteral(", cut short");
        break;
    default:
        // The margin puts the answer clearly past the deadline: with 2000 ms it comes after 3500
        // ms. `slow` marks this case for the caller; the short delays above do not set it.
        a.delayMs = m_deadlineMs + 1500;
        drawn.slow = true;
        drawn.description += QStringLiteral(", past the deadline");
        break;
    }
}

HostileAnswers::Drawn HostileAnswers::draw(const QJsonObject &valid)
{
    Drawn drawn;
    QString what;
    drawn.answer.body = jsonBody(valid, &what);
    // Set before the next call, which appends to the description.
    drawn.description = what;
    drawStatusAndDelivery(drawn);
    return drawn;
}

HostileAnswers::Drawn HostileAnswers::drawPicture(const QByteArray &validPicture)
{
    Drawn drawn;
    switch (pick({30, 10, 15, 10, 10, 5, 10, 10})) {
    case 0:
        drawn.description = QStringLiteral("valid picture");
        drawn.answer.body = validPicture;
        break;
    case 1:
        // The body is left as it was created, with no bytes.
        drawn.description = QStringLiteral("empty picture");
        break;
    case 2:
        drawn.description = QStringLiteral("truncated picture");
        drawn.answer.body = validPicture.left(between(1, std::max(1, int(validPicture.size()) - 1)));
        break;
    case 3: {
        drawn.description = QStringLiteral("random bytes");
        QByteArray bytes(between(1, 4000), '\0');
        for (char &c : bytes)
            c = char(between(0, 255));
        drawn.answer.body = bytes;
        break;
    }
    case 4:
        drawn.description = QStringLiteral("HTML page");
        drawn.answer.body = "<html><body>Not found</body></html>";
        break;
    case 5:
        drawn.description = QStringLiteral("20 MB picture");
        // The picture itself is whole; the zeros after it only add size.
        drawn.answer.body = validPicture + QByteArray(20 * 1024 * 1024, '\0');
        break;
    case 6: {
        // A PNG header that announces an enormous picture.
        drawn.description = QStringLiteral("PNG announcing 60000 x 60000");
        QByteArray png = validPicture;
        // In a PNG the width is at bytes 16 to 19 and the height at 20 to 23, high byte first.
        // 0xEA60 is 234 * 256 + 96 = 60000. Shorter data is sent unchanged, since it has no room
        // for both fields.
        if (png.size() > 24) {
            const char side[4] = {0, 0, char(0xEA), char(0x60)};
            png.replace(16, 4, side, 4);
            png.replace(20, 4, side, 4);
        }
        drawn.answer.body = png;
        break;
    }
    default:
        drawn.description = QStringLiteral("JSON instead of a picture");
        drawn.answer.body = "{\"message\":\"sem imagem\"}";
        break;
    }
    drawStatusAndDelivery(drawn);
    static const QList<QByteArray> pictureTypes{"image/png", "application/octet-stream", "", "text/html"};
    // Comes after drawStatusAndDelivery(), which sets a content type meant for JSON answers and
    // would overwrite this one.
    drawn.answer.contentType = pictureTypes.at(pick({60, 15, 15, 10}));
    return drawn;
}

QString CampaignCounts::summary() const
{
    QStringList lines;
    int total = 0;
    for (auto it = answersTried.cbegin(); it != answersTried.cend(); ++it) {
        // The negative width pads the name on the right to 22 characters, so the counts line up.
        lines << QStringLiteral("  %1: %2 answers").arg(it.key(), -22).arg(it.value());
        total += it.value();
    }
    lines << QStringLiteral("  total: %1 answers").arg(total);
    lines << QStringLiteral("  exceptions that reached the event loop: %1").arg(exceptionsInEventLoop);
    lines << QStringLiteral("  loading dialogs left open: %1").arg(loadingDialogsLeftOpen);
    lines << QStringLiteral("  screens the operator could not act on: %1").arg(unusableScreens);
    lines << QStringLiteral("  alerts without a text: %1").arg(alertsWithoutText);
    lines << QStringLiteral("  flows that never settled: %1").arg(unsettled);
    // The lines are joined without a line break at the end, which is left to the caller.
    return lines.join(QLatin1Char('\n'));
}
