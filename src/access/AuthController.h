#pragma once

#include <QCoroTask>
#include <QString>

// Sign-in with a typed or scanned access code. Shows "Conectando..." while the server
// checks the code; on success fills the shared User, remembers the code when
// `keepConnected`, and opens the home screen (when the code could not be remembered, the
// operator is signed in and told so); otherwise shows "Erro ao validar código!" with the
// reason and, after "Ok", goes back once more. Never throws: whatever fails closes the
// waiting dialog and is shown to the operator.
QCoro::Task<> implementLogin(QString accessCode, bool keepConnected);

// Automatic sign-in with the remembered access code: true when it signed the point of sale
// in and filled the shared User. Shows nothing and navigates nowhere. A remembered value
// that cannot be decrypted, a refused code or an unusable answer give false.
QCoro::Task<bool> implementLoadSavedUser();

// Sign-out: "Saindo...", the User cleared (its version kept), the remembered code
// forgotten, then the login screen replaces everything.
QCoro::Task<> implementLogout();
