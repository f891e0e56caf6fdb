#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;

// A single-choice row of joined buttons; one of them is highlighted.
class JoinedToggleButtons : public QWidget {
    Q_OBJECT
public:
    JoinedToggleButtons(const QStringList &labels, int selected, int fontSize = 12, QWidget *parent = nullptr);

    [[nodiscard]] int selected() const;
    // Highlights a button without reporting it.
    void setSelected(int index);

Q_SIGNALS:
    // The user pressed the button at `index` (also when it was highlighted already).
    void pressed(int index);

private:
    QButtonGroup *group_;
};
