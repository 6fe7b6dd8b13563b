// The about dialog.
#include "window/vxAbout.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>


namespace qor {

std::string GetProgramVersion() {
#ifdef SORVANE_VERSION
  return SORVANE_VERSION;
#else
  return {};
#endif
}

std::string GetProgramDate() {
  const QFileInfo exe(QStringLiteral("/proc/self/exe"));
  const QDateTime modified = QFileInfo(exe.symLinkTarget()).lastModified();
  return modified.isValid() ? modified.toString("dd/MM/yyyy hh:mm:ss").toStdString() : std::string();
}

std::string AboutVersionLine(const std::string& aVersion, const std::string& aDate) {
  return "v. " + aVersion + "   " + aDate;
}

TAboutDlg::TAboutDlg(QWidget* aParent) : QDialog(aParent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("AboutDlg");
  setWindowTitle("About");
  // The dialog is the size of its picture: a framed box of fixed size.
  setFixedSize(400, 240);

  auto* frame = new QFrame(this);
  frame->setObjectName("Image1");
  frame->setFrameShape(QFrame::Box);
  frame->setAutoFillBackground(true);

  auto* title = new QLabel("<b>Sorvane</b>", frame);
  QFont big = title->font();
  big.setPointSize(big.pointSize() * 2);
  title->setFont(big);
  Label1 = new QLabel("Database structure comparer (x64)", frame);
  LabelVer = new QLabel(QString::fromStdString(AboutVersionLine(GetProgramVersion(), GetProgramDate())), frame);
  LabelVer->setObjectName("LabelVer");
  LabelCr = new QLabel(QStringLiteral("Copyright \u00A9 The Sorvane developers, %1").arg(QDate::currentDate().year()),
                       frame);
  LabelCr->setObjectName("LabelCr");
  OkBtn = new QPushButton("Ok", frame);
  OkBtn->setDefault(true);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(frame);
  layout->addWidget(title);
  layout->addWidget(Label1);
  layout->addStretch();
  layout->addWidget(LabelVer);
  layout->addWidget(LabelCr);
  layout->addWidget(OkBtn, 0, Qt::AlignRight);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(frame);
}

}  // namespace qor
