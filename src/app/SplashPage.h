#pragma once

#include "navigation/Navigator.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class FittedImage;
class DotsLoading;
class SplashController;

// The start-up screen: title bar, logo and the dots animation while the start-up flow runs.
// Qt builds it once per visit to the route, so the flow starts once per visit (a resize only
// lays it out again).
class SplashPage : public QWidget {
    Q_OBJECT
public:
    explicit SplashPage(const RouteContext &context, QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<QString> &splashArgument() const { return m_splashArgument; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applySizes();

    std::optional<QString> m_splashArgument;
    FittedImage *m_logo = nullptr;
    DotsLoading *m_dots = nullptr;
};
