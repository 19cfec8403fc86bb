#pragma once

#include "server/ResultMap.h"

#include <QString>
#include <QWidget>

#include <optional>

class DotsLoading;
class QScrollArea;
class QStackedLayout;
class ShrinkLabel;

// Where an awaited result map stands, as FutureBuilderRespost needs it.
struct ResultSnapshot {
    enum class State {
        NoRequest,             // nothing was asked
        Waiting,               // the request is under way
        FinishedWithResult,    // a result map arrived: `success` and `message` are its own
        FinishedWithoutResult, // the request ended without a result map
    };
    State state = State::NoRequest;
    bool success = false;
    std::optional<QString> message;

    static ResultSnapshot none() { return {}; }
    static ResultSnapshot waiting() { return {State::Waiting, false, std::nullopt}; }
    static ResultSnapshot result(bool success, std::optional<QString> message = std::nullopt)
    {
        return {State::FinishedWithResult, success, std::move(message)};
    }
    static ResultSnapshot failed() { return {State::FinishedWithoutResult, false, std::nullopt}; }
    static ResultSnapshot of(const ResultMap &map) { return result(map.success(), map.message()); }
};

// Shows an awaited result map's state, centred: the dots (10 % of the window's height,
// primaryColor) while waiting; `child` (in a scrolling area when `scrollable`) after a
// successful result or when nothing was asked; otherwise the error outline icon (15 % of
// the window's height, primaryColor), 10 px and the result's "message" in title1, or
// "Algo deu errado!" when there is none.
class FutureBuilderRespost : public QWidget {
    Q_OBJECT
public:
    static constexpr double dotsFraction = 0.10;
    static constexpr double errorIconFraction = 0.15;

    enum class View { Loading, Child, Error };

    FutureBuilderRespost(ResultSnapshot snapshot, bool scrollable, QWidget *child, QWidget *parent = nullptr);

    void setSnapshot(const ResultSnapshot &snapshot);
    [[nodiscard]] const ResultSnapshot &snapshot() const { return m_snapshot; }
    [[nodiscard]] View view() const { return m_view; }
    [[nodiscard]] QWidget *child() const { return m_child; }
    [[nodiscard]] QString errorMessage() const;
    // Lays out the child's new content at once, and lets a scrolling child show or hide its
    // scroll bar before the next frame (otherwise that frame is drawn at the old width and
    // drawn again, moved, right after).
    void settleChild();

private:
    void resizeParts();

    ResultSnapshot m_snapshot;
    View m_view = View::Child;
    QWidget *m_child;
    QStackedLayout *m_stack;
    QWidget *m_loadingPage;
    DotsLoading *m_dots;
    QWidget *m_childPage;
    QWidget *m_errorPage;
    class IconLabel *m_errorIcon;
    ShrinkLabel *m_errorText;
};
