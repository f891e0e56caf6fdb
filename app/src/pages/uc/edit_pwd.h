#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class OwnerProofState;
class QLabel;
class QLineEdit;

// The password pair's messages ("" when fine): the first for the password, the second for its
// confirmation.
struct PasswordMessages {
    QString password;
    QString confirmation;
    [[nodiscard]] bool fine() const { return password.isEmpty() && confirmation.isEmpty(); }
};
PasswordMessages validatePasswords(const QString &password, const QString &confirmation);

// "修改密码": the new password twice; saving sends both and closes the page. The login stays. A
// login that must prove its owner first shows the OwnerProofView in place of the fields.
class EditPwdPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxLength = 30;

    explicit EditPwdPage(QWidget *parent = nullptr);

    QCoro::Task<> doSave();
    [[nodiscard]] OwnerProofState &ownerProof() const { return *proof_; }

private:
    OwnerProofState *proof_;
    QLineEdit *password_;
    QLineEdit *confirmation_;
    QLabel *passwordError_;
    QLabel *confirmationError_;
    bool saving_ = false;  // a save is out (SaveInFlight)
};
