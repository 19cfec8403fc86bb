#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class CustomerDisplay;
class ToggleSwitch;

// One choice of a list where one is picked: a round mark and its label, the whole row a
// button. Space, Return and Enter pick it; the arrows move between the choices.
class ChoiceRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit ChoiceRow(const QString &text, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    // A long label (a screen's name and size) wraps rather than being cut.
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The content of the "Tela do cliente" dialog: where the customer display is (each screen
// by name and size, "Janela", "Desligada") and whether a sound plays when a payment arrives.
// A choice is applied and kept at once.
class CustomerDisplayDialog : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Tela do cliente");
    static inline const QString windowChoice = QStringLiteral("Janela");
    static inline const QString offChoice = QStringLiteral("Desligada");
    static inline const QString soundLabel = QStringLiteral("Som ao receber pagamento");
    // After the name of the screen the operator's window is on, which is not offered.
    static inline const QString operatorSuffix = QStringLiteral(" · tela do operador");

    explicit CustomerDisplayDialog(CustomerDisplay &display, QWidget *parent = nullptr);

    // Opens the dialog over the application for the display in force.
    static void open();

    [[nodiscard]] const QList<ChoiceRow *> &choices() const { return m_choices; }
    [[nodiscard]] ToggleSwitch *soundSwitch() const { return m_sound; }
    // "Name (1920 × 1080)".
    static QString screenLabel(const QString &name, QSize size);

private:
    void sync();

    CustomerDisplay &m_display;
    QList<ChoiceRow *> m_choices;
    ToggleSwitch *m_sound;
};
