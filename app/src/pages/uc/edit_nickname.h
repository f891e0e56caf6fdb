#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;

// "请输入昵称" for a blank nickname, "昵称长度不能超过20" beyond 20 characters, "" when fine.
QString validateNickname(const QString &text);

// "修改昵称": one field with the current nickname; saving sends it and closes the page.
class EditNickNamePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxLength = 20;

    explicit EditNickNamePage(QWidget *parent = nullptr);

    QCoro::Task<> doSave();

private:
    QLineEdit *nickname_;
    QLabel *error_;
    bool saving_ = false;  // a save is out (SaveInFlight)
};
