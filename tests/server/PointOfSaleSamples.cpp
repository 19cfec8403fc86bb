// Answers of the point of sale, well-formed and not, for tst_PointOfSaleReading (kept apart:
// moc does not read some of these texts).
#include "PointOfSaleSamples.h"

// The rows hold only what a server sends, never what a reader should make of it, so a test that
// uses them needs its own source of expected results. Each body differs from a plain answer in one
// group of details, and its name says which one when a row fails.
QList<PointOfSaleSample> pointOfSaleSamples()
{
    QList<PointOfSaleSample> samples;
    const auto add = [&](const char *name, int status, const QByteArray &contentType, const QByteArray &body) {
        samples.append({name, status, contentType, body});
    };
    const QByteArray json = "application/json";
    // Pastes the items as they are between the brackets, so the commas between charges are the
    // caller's. An empty text gives an empty list, and a broken item breaks the whole body, not
    // just its charge.
    const auto charges = [](const QByteArray &items) {
        return "{\"point_of_sales_name\":\"Padaria\",\"fantasy_name\":null,\"transactions\":[" + items + "]}";
    };
    add("a charge", 200, json,
        charges(R"({"payment_id":17,"qr_code_base64":"iVBORw0KGgo=","link_payment":)"
                R"("https://pix.example/17","payment_status":"approved","price":"12.50",)"
                R"("created_at":"2024-12-13T10:00:00"})"));
    // 123456789012345678 lies above 2^53, where a double no longer holds every integer, and
    // 9223372036854775808 is 2^63, one more than a signed 64-bit integer can hold.
    add("prices as numbers", 200, json,
        charges(R"({"price":12.5},{"price":10},{"price":17.0},{"price":1e2},{"price":-0.0},{"price":1.5e-7},)"
                R"({"price":123456789012345678},{"price":9223372036854775808},{"price":1e300})"));
    add("prices as text and unreadable", 200, json,
        charges(R"({"price":" 12.5 "},{"price":"abc"},{"price":"1,5"},{"price":"NaN"},{"price":""},)"
                R"({"price":true},{"price":null},{"price":[1]},{})"));
    // 17.0 is a whole number written as a fraction, while 17.5 is not whole. The reference of
    // twenty nines is all digits but too large for 64 bits, so checking the digits alone does not
    // make it an id.
    add("ids", 200, json,
        charges(R"({"payment_id":17.0,"price":1},{"payment_id":17.5,"price":1},)"
                R"({"payment_id":"17","price":1},{"payment_id":null,"transaction_reference":)"
                R"("123","price":1},{"transaction_reference":"12a","price":1},)"
                R"({"transaction_reference":"99999999999999999999","price":1},)"
                R"({"transaction_reference":45,"price":1})"));
    // The inner list holds an object with a price, but as an element it is still a list, not a
    // charge.
    add("elements that are not charges", 200, json, charges(R"(7,null,"x",[1,{"price":2}],true)"));
    // 02:59 in UTC is 23:59 of the day before at three hours behind, so the zone decides the day.
    // The third date has microseconds, finer than the milliseconds QDateTime keeps.
    add("dates", 200, json,
        charges(R"({"price":1,"created_at":"2024-12-13T02:59:00Z"},)"
                R"({"price":1,"created_at":"2024-12-13 10:00"},)"
                R"({"price":1,"created_at":"2024-12-13T10:00:00.123456-03:00"},)"
                R"({"price":1,"created_at":"não é data"},{"price":1,"created_at":5},)"
                R"({"price":1,"created_at":null})"));
    // The payment_id numbers 1 to 6 tell the charges apart, each with at most one odd field, and
    // the last charge combines three of them. A single "A" is too short to be Base64 for even one
    // byte.
    add("fields of the wrong type", 200, json,
        charges(R"({"payment_id":1,"price":1,"qr_code_base64":5},{"payment_id":2,"price":1,"qr_code_base64":null},)"
                R"({"payment_id":3,"price":1,"link_payment":5},{"payment_id":4,"price":1,"payment_status":{"a":1}},)"
                R"({"payment_id":5,"price":1,"created_at":[]},{"payment_id":6,"price":1,"qr_code_base64":"A"},)"
                R"({"payment_id":1.5,"price":"x","link_payment":[]})"));
    add("repeated and escaped keys", 200, json,
        R"({"transactions":[{"price":1}],"point_of_sales_name":"A","point_of_sales_name":"B",)"
        R"("transactions":[{"price":1,"price":"2","pri\u0063e":3,"payment_status":"a\"b\u00e9\ud83d\ude00"}]})");
    // An ordinary literal, because a raw one would send the escapes as text instead of the bytes
    // FF and FE, which never occur in UTF-8.
    add("invalid UTF-8", 200, json, charges("{\"price\":1,\"payment_status\":\"appr\xff\xfeoved\"}"));
    add("control character", 200, json, charges("{\"price\":1,\"payment_status\":\"a\x01\"}"));
    add("transactions null", 200, json, QByteArray(R"({"transactions":null,"customer_logo":"l"})"));
    add("transactions absent", 200, json, QByteArray(R"({"point_of_sales_name":"X"})"));
    add("transactions text", 200, json, QByteArray(R"({"transactions":"nenhuma"})"));
    add("transactions object", 200, json, QByteArray(R"({"transactions":{"0":{"price":1}}})"));
    add("other fields", 200, json,
        QByteArray(R"({"message":"Código inválido","extra":{"a":[1,2.0,{"b":null}]},"n":1.0,"t":true})"));
    add("trailing content", 200, json, QByteArray(R"({"transactions":[]} x)"));
    add("two objects", 200, json, QByteArray(R"({"transactions":[]}{})"));
    add("broken literal in a charge", 200, json, charges(R"({"price":1,"x":tru})"));
    add("broken escape in a picture", 200, json, charges(R"({"price":1,"qr_code_base64":"\x"})"));
    // The item's own comma ends up just before the closing bracket, as in [{"price":1},].
    add("trailing comma", 200, json, charges(R"({"price":1},)"));
    add("leading zero", 200, json, charges(R"({"price":01})"));
    // A double ends near 1.8e308, so 1e400 does not fit, and it sits in a field other than the
    // price.
    add("number too large", 200, json, charges(R"({"price":1,"x":1e400})"));
    // 4.9e-324 is the smallest positive double, so these still differ from zero, unlike 1e-400 in
    // the next row.
    add("subnormal number", 200, json, charges(R"({"price":1e-310},{"price":4.9e-324},{"price":0.0e5})"));
    add("number too small", 200, json, charges(R"({"price":1e-400})"));
    add("cut short", 200, json, QByteArray(R"({"transactions":[{"price":1})"));
    // The brackets balance, so depth alone sets this body apart from a well-formed one.
    add("deep nesting", 200, json, charges("{\"price\":1,\"x\":" + QByteArray(600, '[') + QByteArray(600, ']') + "}"));
    add("white space and byte order mark", 200, json, QByteArray("\xEF\xBB\xBF {\"transactions\":[{\"price\":1}]}"));
    add("white space inside a charge", 200, json,
        charges(" { \"payment_status\" :\t\"approved\" ,\r\n \"link_payment\" : \"https://pix.example/1\"\n, "
                "\"created_at\" : \"2024-12-13T10:00:00\"  , \"price\" : \"1.5\" } "));
    add("spaces first", 200, json, QByteArray(" \r\n\t{\"transactions\":[{\"price\":1}]} \n"));
    add("not labelled JSON", 200, QByteArray("text/html"), charges(R"({"price":1})"));
    add("labelled +json", 200, QByteArray("application/vnd.x+json; charset=utf-8"), charges(R"({"price":1})"));
    add("empty body", 200, json, QByteArray());
    add("a list", 200, json, QByteArray(R"([{"price":1}])"));
    add("a bare value", 200, json, QByteArray("\"texto\""));
    add("refused", 404, json, QByteArray(R"({"message":"Código inválido","transactions":[]})"));
    return samples;
}
