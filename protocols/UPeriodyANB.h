#pragma once
// The exchange of periodic safety-exam protocols with the national body's
// server: sending a protocol with its passed exams ("Odeslat") and
// importing the technologist's protocols the local database lacks
// ("Načíst protokoly z ANB"). Both take the national-body module for their
// own duration and release it on every path.
//
// The customer's PIN lives only in the window's in-memory customer list:
// asked once, reused, forgotten when the server refuses it; only its
// SHA-256 digest leaves the program.
//
// A send is one transaction over the server and the local database: the
// PIN digest first, the local protocol closed (only while it has no
// server ID: a protocol sent meanwhile from elsewhere is refused), the
// protocol and each passed exam inserted on the server with the IDs it
// assigns written back locally, one commit. Any error rolls both back.

#include <QStringList>
#include <QVariant>

class QStandardItem;
class TDMANB;
class TFormPeriody;
class TFormZkouska;
struct TCustomer;

// The welder's designations for the server's D705 column: the trimmed
// values joined by ";" in their order, stopping before the first one that
// would make the text longer than ASize characters; Null when none fits.
QVariant JoinD705(const QStringList &AExams, int ASize);

// The customer's PIN checked by the server: the one remembered by the
// window (forgotten and the error raised again when refused), else asked
// and remembered.
QString CheckCustomerPIN(TFormZkouska &AForm, TDMANB &AANB, const TCustomer &ACustomer);

// The send's transaction for one protocol of the customer, with the PIN
// already checked; answers the number of exams sent. A protocol that has
// a server ID already is refused with a Czech error and nothing written.
int SendProtocolToANB(TDMANB &AANB, const QString &APIN, const TCustomer &ACustomer, int AProtocol);

// Sends the protocol of ANode; see above.
void SendProtocolOnline(TFormPeriody &AForm, QStandardItem *ANode);
// Imports the chosen customer's protocols above his highest exported one.
void ImportProtocolsFromANB(TFormPeriody &AForm);
