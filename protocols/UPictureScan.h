#pragma once
// Scanning one page through SANE: the list of local scanners, our own
// source picker over it, and the scan itself with cancel.

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

struct TScanDevice
{
    QString Name;   // the SANE device name, e.g. "test:0"
    QString Vendor;
    QString Model;
    QString Type;
    // "Vendor Model (name)" for the picker.
    QString Caption() const;
};

// The scanners attached to this machine (network scanners are not probed).
// An empty list when SANE cannot start; AError gets the reason.
QList<TScanDevice> ScanDevices(QString *AError = nullptr);

// Scans one page from the device. ACancelled is asked between blocks; a
// true answer stops the scan. False when the device cannot be opened, the
// scan fails or is cancelled, the page has a form we do not read, or it
// would exceed the picture allocation limit.
bool ScanPage(const QString &ADevice, QImage &APicture, QString *AError = nullptr,
              const std::function<bool()> &ACancelled = {});

// Lets the user choose a source; an empty name when cancelled or none is
// there. Tests install their own picker; nullptr restores the dialog.
using TScanSourcePicker = std::function<QString(const QList<TScanDevice> &ADevices)>;
void SetScanSourcePicker(TScanSourcePicker APicker);
QString PickScanSource();
