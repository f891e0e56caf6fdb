#pragma once

#include <QByteArray>
#include <QWidget>

// "交流与反馈": an invitation to the users' group and its contact image, which a long press
// saves into the documents folder.
class FeedBackPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString imageResource = QStringLiteral(":/images/feedback.svg");

    explicit FeedBackPage(QWidget *parent = nullptr);

    // The contact image as PNG bytes, as it is saved.
    static QByteArray imageBytes();

private:
    QWidget *buildContent();
};
