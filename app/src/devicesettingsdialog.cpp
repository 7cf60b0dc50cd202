/*
 * Ties five controls directly to the bytes of a record that the caller owns. The constructor fills
 * the controls and then connects them; from there on a change writes its byte at once. Accepting
 * and rejecting therefore differ only in the dialog's result, and rejecting restores nothing. The
 * record must hold at least five bytes and outlive the dialog.
 */
#include "devicesettingsdialog.h"
#include "ui_devicesettingsdialog.h"

namespace {

// Positions in the record: the slew bytes hold a combo box index, the other three a flag.
enum SettingByte { kSlew1 = 0, kSlew2 = 1, kDifferential1 = 2, kDifferential2 = 3, kLimit48V = 4 };

} // namespace

DeviceSettingsDialog::DeviceSettingsDialog(QWidget *parent, quint8 *record)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , ui(new Ui::DeviceSettingsDialog)
    , settings(record)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    showSettings();
    connectControls();
}

DeviceSettingsDialog::~DeviceSettingsDialog()
{
    delete ui;
}

// Filled before the controls are connected, so filling writes nothing back.
void DeviceSettingsDialog::showSettings()
{
    ui->op1_slew->setCurrentIndex(settings[kSlew1]);
    ui->op2_slew->setCurrentIndex(settings[kSlew2]);
    // Any value but 0 shows as checked; the byte itself stays as it is until the box is toggled.
    ui->op1_diff->setChecked(settings[kDifferential1] != 0);
    ui->op2_diff->setChecked(settings[kDifferential2] != 0);
    ui->limit->setChecked(settings[kLimit48V] != 0);
}

void DeviceSettingsDialog::connectControls()
{
    // Both helpers build a slot for one byte. They capture its position by value, because the
    // parameter is gone by the time a signal arrives.
    const auto slewTo = [this](int byte) {
        return [this, byte](int index) { settings[byte] = static_cast<quint8>(index); };
    };
    const auto flagTo = [this](int byte) { return [this, byte](bool checked) { settings[byte] = checked ? 1 : 0; }; };
    connect(ui->op1_slew, QOverload<int>::of(&QComboBox::currentIndexChanged), this, slewTo(kSlew1));
    connect(ui->op2_slew, QOverload<int>::of(&QComboBox::currentIndexChanged), this, slewTo(kSlew2));
    connect(ui->op1_diff, &QCheckBox::toggled, this, flagTo(kDifferential1));
    connect(ui->op2_diff, &QCheckBox::toggled, this, flagTo(kDifferential2));
    connect(ui->limit, &QCheckBox::toggled, this, flagTo(kLimit48V));
}
