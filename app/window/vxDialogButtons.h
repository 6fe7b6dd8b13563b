// The "&OK" / "Cancel" row the program's dialogs share.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace qor {

// A button row for aDialog: OK (the default) accepts, Cancel rejects.
inline QDialogButtonBox* OkCancelButtons(QDialog* aDialog, QPushButton*& aOk, QPushButton*& aCancel) {
  auto* buttons = new QDialogButtonBox(aDialog);
  aOk = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
  aCancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  aOk->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, aDialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, aDialog, &QDialog::reject);
  return buttons;
}

}  // namespace qor
