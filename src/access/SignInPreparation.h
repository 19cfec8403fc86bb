#pragma once

#include <memory>

class ServerSettingsSource;

// Readies on a worker thread what a start with a remembered code needs before its automatic
// sign-in can go out: the cipher that reads the code (libcrypto) and the TLS library with the
// server's authorities. Done on the main thread when the sign-in asks for them, the two took
// 9–18 ms there, one after the other; started before the fonts are registered, they are
// ready by then. When the user's preference store holds no code nothing is loaded: the login
// screen needs neither. `server` is the payment server the sign-in will call: the start-up
// chooses it (and starts the embedded one) first. Returns at once.
void prepareAutomaticSignIn(std::shared_ptr<ServerSettingsSource> server);
