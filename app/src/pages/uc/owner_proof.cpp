/*
 * Shows either the owner proof or the page's own fields and save button, following
 * OwnerProofState. A press on the verify button goes to the state, whose changed() comes back here
 * and flips the visibility.
 */
#include "pages/uc/owner_proof.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "components/sms_code.h"
#include "pages/uc/owner_proof_state.h"
#include "utils/theme.h"

OwnerProofView::OwnerProofView(OwnerProofState &state, QWidget *fields, QPushButton *save, QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 0);
    smsCode_ = new SmsCode(QString::fromLatin1(OwnerProofState::event), this);
    smsCode_->setMobileReadOnly(true);
    layout->addWidget(smsCode_);
    verify_ = new QPushButton(QStringLiteral("验证"), this);
    verify_->setObjectName(QStringLiteral("ownerVerify"));
    verify_->setFixedHeight(40);
    verify_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 4px; }")
                               .arg(theme::primary.name()));
    layout->addWidget(verify_);
    // The returned task is dropped: a QCoro task starts at once and runs on by itself.
    connect(verify_, &QPushButton::clicked, &state, [&state] { state.verify(); });
    // The three are set together, so the proof and the save button are not offered at the same
    // time.
    const auto showStep = [this, &state, fields, save] {
        setVisible(state.needed());
        fields->setVisible(!state.needed());
        save->setVisible(!state.needed());
    };
    connect(&state, &OwnerProofState::changed, this, showStep);
    showStep();
}
