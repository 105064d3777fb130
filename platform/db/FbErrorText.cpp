/*
 * Chooses a Czech explanation for an engine error by its codes and joins it with the engine's own
 * message for display. The codes an EFbError carries are compared with a fixed table, whose order
 * decides which explanation is used when several would fit. An error without a matching entry is
 * shown with its plain message, so nothing is lost when the table does not know a code. The error
 * object itself is not changed.
 */
#include "platform/db/FbErrorText.h"

namespace db {

namespace {

// One row of the table: several codes may share a text when the user has to do the same thing
// about them.
struct TFbAdvice
{
    // One of these codes in the error is enough for a match; their order within the row does not
    // matter, since they lead to the same text.
    QList<ISC_STATUS> Codes;
    QString Text;
};

// The first entry with a code of the error wins: a lost connection also
// carries the general network error, a file that cannot be opened the
// general I/O error.
const QList<TFbAdvice> &Advices()
{
    // Keep specific entries above general ones when adding to the table. An error with both
    // isc_foreign_key and isc_foreign_key_target_doesnt_exist gets the text about the missing
    // item; with the isc_foreign_key entry placed higher, the general text would hide it. The list
    // is built at the first call and reused afterwards, and C++ guarantees that concurrent first
    // calls build it once.
    static const QList<TFbAdvice> advices = {
        {{isc_net_read_err, isc_net_write_err, isc_conn_lost, isc_lost_db_connection, isc_att_shutdown},
         QStringLiteral("Spojení s databází bylo přerušeno; co nebylo uloženo, se neuložilo. Zkontrolujte připojení "
                        "k síti, případně počkejte, až bude databázový server opět v provozu, a přihlaste se "
                        "k databázi znovu.")},
        {{isc_shutdown, isc_shutinprog},
         QStringLiteral("Databáze je odpojena kvůli údržbě. Počkejte, až ji správce databáze opět zpřístupní, "
                        "a přihlaste se znovu.")},
        {{isc_net_connect_err, isc_host_unknown, isc_net_lookup_err, isc_network_error},
         QStringLiteral("Databázový server není dostupný. Zkontrolujte připojení k síti a název serveru v nastavení "
                        "programu a ověřte, že server běží; nepomůže-li to, obraťte se na správce sítě.")},
        {{isc_login},
         QStringLiteral("Uživatelské jméno nebo heslo není správné, nebo uživatel na databázovém serveru neexistuje. "
                        "Zkontrolujte je (záleží na velikosti písmen) a přihlaste se znovu; chybějící účet nebo "
                        "zapomenuté heslo vyřeší správce databáze.")},
        {{isc_sys_request, isc_lock_dir_access},
         QStringLiteral("Databázový stroj nemá přístup ke své složce zámků (je uvedena v podrobnostech). Ověřte, "
                        "že složka existuje a že do ní smíte zapisovat; nepomůže-li to, obraťte se na správce "
                        "počítače.")},
        {{isc_io_open_err},
         QStringLiteral("Soubor databáze nelze otevřít: neexistuje, nebo k němu nemáte přístup. Zkontrolujte "
                        "umístění databáze v nastavení programu a práva k souboru databáze a ke složce s daty.")},
        {{isc_io_create_err},
         QStringLiteral("Soubor databáze nelze vytvořit. Zkontrolujte, zda cílová složka existuje a zda do ní "
                        "smíte zapisovat.")},
        {{isc_bad_db_format},
         QStringLiteral("Soubor není databází tohoto programu, nebo je poškozený. Zkontrolujte umístění databáze "
                        "v nastavení programu; poškozenou databázi obnovte ze zálohy.")},
        {{isc_read_only_database},
         QStringLiteral("Databáze je jen pro čtení, změny do ní nelze zapsat. Požádejte správce databáze, aby ji "
                        "přepnul do režimu pro čtení i zápis.")},
        {{isc_no_priv},
         QStringLiteral("K této akci nemáte v databázi oprávnění, nebo do souboru databáze nesmíte zapisovat. "
                        "Požádejte správce databáze o přidělení práv; u místní databáze ověřte, že do souboru "
                        "databáze a do složky s daty smíte zapisovat.")},
        {{isc_update_conflict, isc_deadlock, isc_lock_conflict, isc_lock_timeout},
         QStringLiteral("Záznam právě upravuje jiný uživatel nebo jiné okno programu. Počkejte, až úpravu dokončí, "
                        "načtěte data znovu a akci opakujte.")},
        {{isc_foreign_key_references_present},
         QStringLiteral("Záznam nelze odstranit ani změnit jeho klíč, protože na něj odkazují jiné záznamy. "
                        "Nejprve odstraňte nebo upravte záznamy, které na něj odkazují.")},
        {{isc_foreign_key_target_doesnt_exist},
         QStringLiteral("Záznam odkazuje na položku, která v databázi neexistuje (mohl ji mezitím odstranit jiný "
                        "uživatel). Vyberte existující položku a uložte záznam znovu.")},
        {{isc_foreign_key},
         QStringLiteral("Změna by porušila vazbu mezi záznamy. Zkontrolujte, zda odkazované záznamy existují a zda "
                        "na měněný záznam neodkazují jiné.")},
        {{isc_unique_key_violation, isc_no_dup},
         QStringLiteral("Záznam se stejnou hodnotou již v databázi existuje a hodnota musí být jedinečná. Zadejte "
                        "jinou hodnotu, nebo upravte existující záznam.")},
        {{isc_io_error},
         QStringLiteral("Při čtení nebo zápisu souboru databáze došlo k chybě. Zkontrolujte, zda je disk dostupný "
                        "a zda na něm zbývá volné místo; nepomůže-li to, obraťte se na správce počítače.")},
    };
    return advices;
}

} // namespace

QString FbErrorAdvice(const QList<ISC_STATUS> &codes)
{
    // The table is the outer loop, so its order wins over the order in which the engine reported
    // the codes. For the codes isc_network_error, isc_net_read_err the first row already matches
    // through the second code, and the row for an unreachable server is not tried.
    for (const TFbAdvice &advice : Advices())
        for (const ISC_STATUS code : advice.Codes)
            if (codes.contains(code))
                return advice.Text;
    // An empty text is the signal for "no explanation", which FbErrorUserText tests, so a row of
    // the table must not have an empty text.
    return {};
}

QString FbErrorUserText(const EFbError &error)
{
    const QString advice = FbErrorAdvice(error.Codes());
    if (advice.isEmpty())
        return error.Message();
    // The message follows in full, including a context line that CheckStatus may have put before
    // the engine's text.
    return advice + QStringLiteral("\n\nPodrobnosti:\n") + error.Message();
}

} // namespace db
