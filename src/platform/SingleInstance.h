#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Keeps one running copy of the application per user. The first copy listens on a local
// socket (a Unix socket or a named pipe, both per user); a later copy finds it there, asks it
// to come forward and leaves. A socket left behind by a copy that crashed is cleared.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` identifies the socket; the default one is derived from the user's runtime folder.
    explicit SingleInstance(QString name = defaultName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running copy and returns true, or, when another copy already runs, asks it
    // to come forward and returns false.
    bool claim();

    [[nodiscard]] bool isPrimary() const { return m_server != nullptr; }
    [[nodiscard]] QString name() const { return m_name; }

    // The name for a user whose runtime folder is `runtimeDir`.
    static QString nameFor(const QString &runtimeDir);
    static QString defaultName();

Q_SIGNALS:
    // Another copy was started: the running one should show its window.
    void activationRequested();

private:
    bool askRunningCopy() const;
    void acceptConnections();

    QString m_name;
    QLocalServer *m_server = nullptr;
};
