#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <memory>

class CustomerFeed;
class CustomerScreen;
class PreferenceStore;

// Where the customer display is: nowhere, an ordinary window, or full screen on a screen
// chosen by name.
struct CustomerDisplayChoice {
    enum class Mode { Off, Window, Screen };
    Mode mode = Mode::Off;
    QString screenName;

    // The text kept in the preference store: "off", "window" or "screen:" and the name.
    [[nodiscard]] QString toText() const;
    // Anything unknown reads as Off.
    static CustomerDisplayChoice fromText(const QString &text);

    friend bool operator==(const CustomerDisplayChoice &, const CustomerDisplayChoice &) = default;
};

// Opens, moves and closes the customer display as the operator chose, and keeps that choice
// (and whether a sound plays when a payment arrives) in the preference store, under keys
// of their own, so that it holds across sign-outs and starts. When the chosen screen is
// unplugged the display closes; when a screen of the same name comes back it opens there.
class CustomerDisplay : public QObject {
    Q_OBJECT
public:
    static inline const QString choiceKey = QStringLiteral("customerDisplay");
    static inline const QString soundKey = QStringLiteral("customerDisplaySound");

    // `operatorWindow`: the operator's window, which an ordinary-window display opens beside
    // and whose screen the dialog does not offer for the full-screen display.
    CustomerDisplay(CustomerFeed &feed, PreferenceStore *store, QWidget *operatorWindow = nullptr,
                    QObject *parent = nullptr);
    ~CustomerDisplay() override;

    // The display of the application context in force (the last made); null without one.
    static CustomerDisplay *current();

    // Reads the kept choices (once the store is open) and applies them.
    QCoro::Task<> restore();

    [[nodiscard]] const CustomerDisplayChoice &choice() const { return m_choice; }
    // Applies `choice` at once and keeps it.
    void choose(const CustomerDisplayChoice &choice);

    [[nodiscard]] bool soundEnabled() const { return m_sound; }
    void setSoundEnabled(bool enabled);

    // The display's window while it is open; null when it is off.
    [[nodiscard]] CustomerScreen *screenWindow() const;
    // The screen it is full screen on (null for a window, or while the screen is away).
    [[nodiscard]] QScreen *shownOn() const { return m_shownOn; }
    // The screen the operator's window is on (null when there is none).
    [[nodiscard]] QScreen *operatorScreen() const;

    // What the application's screenRemoved and screenAdded signals call.
    void screenRemoved(QScreen *screen);
    void screenAdded(QScreen *screen);

Q_SIGNALS:
    void choiceChanged();

private:
    void apply();
    void close();
    void placeBesideOperator(QWidget *window) const;

    CustomerFeed &m_feed;
    PreferenceStore *m_store;
    QPointer<QWidget> m_operatorWindow;
    CustomerDisplayChoice m_choice;
    bool m_sound = true;
    std::unique_ptr<CustomerScreen> m_window;
    QPointer<QScreen> m_shownOn;
};
