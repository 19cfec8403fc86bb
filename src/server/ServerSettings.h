#pragma once

#include <QList>
#include <QMutex>
#include <QSslCertificate>
#include <QString>

#include <memory>
#include <optional>

class ServerSettingsSource;

// Where the payment server is and which extra certificate authorities it may be signed
// by. The build decides the default; the root of the application replaces it with the
// embedded sandbox's (whose port and certificate are only known at run time) or the server it
// was given, and tests without a root set their own, before any call is made.
struct ServerSettings {
    QString address;                            // host[:port], no scheme
    QList<QSslCertificate> extraCaCertificates; // trusted on top of the system store
    // A request that has not completed after this many milliseconds ends as unanswered.
    int requestDeadlineMs = defaultRequestDeadlineMs();
    // An answer longer than this many bytes counts as no answer: the charge's and the
    // payment check's. Each is a few hundred bytes.
    qint64 maxAnswerBytes = 1024LL * 1024;
    // The same for the point of sale's answer, which brings the whole history: about 1.35 KB
    // a charge, 135 MB for 100,000.
    qint64 maxHistoryAnswerBytes = 1024LL * 1024 * 1024;

    static int defaultRequestDeadlineMs();

    // The settings every new AppConfig reads: those of the application context in force.
    // Safe to call from any thread.
    static ServerSettings current();
    static void setCurrent(ServerSettings settings);
    // Where current() and setCurrent() read and write, held: a worker thread keeps the
    // settings of the context that started it.
    static std::shared_ptr<ServerSettingsSource> inForce();
    // What current() would say of the address, without reading the build's authorities
    // when nothing has been set yet: parsing them starts the TLS library, which the first
    // screen does without.
    static QString currentAddress();
    // BuildSettings::serverAddress and the certificates of BuildSettings::serverCaPem.
    static ServerSettings fromBuild();
};

// The server settings of one application context, read from the build on first use.
class ServerSettingsSource {
public:
    [[nodiscard]] ServerSettings get();
    void set(ServerSettings settings);
    // The address, without reading the build's authorities when nothing has been set.
    [[nodiscard]] QString address();

private:
    QMutex m_mutex;
    std::optional<ServerSettings> m_settings;
};
