#include "access/AuthController.h"

#include "access/LocalStorage.h"
#include "base/DataError.h"
#include "model/User.h"
#include "navigation/Navigator.h"
#include "navigation/RouteNames.h"
#include "server/ErrorMessage.h"
#include "server/ResultMap.h"
#include "server/UserApi.h"
#include "ui/dialogs/AlertMessage.h"
#include "ui/dialogs/LoadingAlert.h"

#include <QJsonObject>
#include <QPointer>

#include <optional>

namespace {
RequestParameters loginParameters(const QString &accessCode)
{
    return {{QStringLiteral("access_code"), accessCode}};
}

// The point of sale's data when the answer accepts the code: "success" and a "data" object
// without a "message". None for a rejection. Throws DataError when "success" comes with
// something other than an object, which no accepted answer can be.
std::optional<QJsonObject> acceptedData(const ResultMap &answer)
{
    if (!answer.success())
        return std::nullopt;
    const QJsonValue data = answer.data();
    if (!data.isObject())
        throw DataError(QStringLiteral("the sign-in answer's data is not an object"));
    const QJsonObject object = data.toObject();
    const QJsonValue message = object.value(QStringLiteral("message"));
    if (!message.isUndefined() && !message.isNull())
        return std::nullopt;
    return object;
}

// The reason of a rejection: the result's "message", else the "message" of its "data".
QString rejectionMessage(const ResultMap &answer)
{
    QJsonValue message = answer.value(QStringLiteral("message"));
    if (message.isUndefined() || message.isNull())
        message = answer.data().toObject().value(QStringLiteral("message"));
    return message.isString() ? message.toString() : ErrorMessage::generic;
}

// Fills the shared User; on failure it is left exactly as it was.
void signIn(Navigator &nav, const QString &accessCode, const QJsonObject &data)
{
    const User before = nav.user();
    try {
        nav.user().setUserData(accessCode, data);
    } catch (...) {
        nav.user() = before;
        throw;
    }
}

// Remembers the code; false when the store refused it.
QCoro::Task<bool> remember(QString accessCode)
{
    try {
        co_await implementSaveAccessCodeDataLocally(accessCode);
    } catch (...) {
        co_return false;
    }
    co_return true;
}
} // namespace

QCoro::Task<> implementLogin(QString accessCode, bool keepConnected)
{
    QPointer<Navigator> nav(Navigator::global());
    if (!nav)
        co_return;
    LoadingDialog loading = loadingAlert(QStringLiteral("Conectando..."));

    QString message;
    try {
        const ResultMap answer = co_await implementAuthToLogin(loginParameters(accessCode));
        if (!nav)
            co_return;
        if (const std::optional<QJsonObject> data = acceptedData(answer)) {
            signIn(*nav, accessCode, *data);
            // The server accepted the code: a store that cannot keep it does not undo that.
            bool remembered = true;
            if (keepConnected)
                remembered = co_await remember(accessCode);
            if (!nav)
                co_return;
            loading.close();
            nav->offAllNamed(RouteNames::home);
            if (!remembered) {
                // Signed in all the same, but the next start will ask for the code again.
                co_await alertMessage(QStringLiteral("Código não lembrado!"),
                                      QStringLiteral("Não foi possível guardar o código de acesso neste computador. "
                                                     "Na próxima vez, será preciso informá-lo de novo."));
            }
            co_return;
        }
        message = rejectionMessage(answer);
    } catch (...) {
        // An answer the sign-in cannot use: the operator is told and the waiting dialog does
        // not stay up.
        message = ErrorMessage::generic;
    }
    if (!nav)
        co_return;
    loading.close();
    co_await alertMessage(QStringLiteral("Erro ao validar código!"), message);
    if (nav)
        nav->back();
}

QCoro::Task<bool> implementLoadSavedUser()
{
    QPointer<Navigator> nav(Navigator::global());
    if (!nav)
        co_return false;

    std::optional<QString> code;
    try {
        code = co_await implementGetAccessCodeDataLocally();
    } catch (const DataError &) {
        // Stored by a build with other cipher settings, or damaged: sign in by hand.
        co_return false;
    }
    if (!code || code->isEmpty() || !nav)
        co_return false;

    const ResultMap answer = co_await implementAuthToLogin(loginParameters(*code));
    if (!nav)
        co_return false;
    try {
        const std::optional<QJsonObject> data = acceptedData(answer);
        if (!data)
            co_return false;
        nav->user().setUserData(*code, *data);
    } catch (const DataError &) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<> implementLogout()
{
    QPointer<Navigator> nav(Navigator::global());
    if (!nav)
        co_return;
    LoadingDialog loading = loadingAlert(QStringLiteral("Saindo..."));
    nav->user().setUserLogout();
    bool forgotten = true;
    try {
        co_await implementDeleteUserDataLocally();
    } catch (...) {
        forgotten = false;
    }
    if (!nav)
        co_return;
    loading.close();
    nav->offAllNamed(RouteNames::login);
    if (!forgotten) {
        // The operator is signed out all the same, but must know the next start may sign
        // this point of sale in again.
        co_await alertMessage(QStringLiteral("Erro ao sair!"),
                              QStringLiteral("Não foi possível apagar o código de acesso lembrado."));
    }
}
