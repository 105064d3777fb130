/*
 * Privileges. Both the server and the embedded engine of the local version
 * check them against the login name.
 *
 * The database belongs to the login ROVARODUD: the installer runs these
 * scripts as that login, so it owns every object. When the scripts run as
 * another login (SYSDBA), ROVARODUD gets every privilege with the grant
 * option and the role RDB$ADMIN instead.
 *
 * Ordinary users: every login may work with the program, so the grants go
 * to PUBLIC (the program uses no application role; the
 * user-accounts window manages the logins and RDB$ADMIN only):
 * - all data tables and views: SELECT, INSERT, UPDATE, DELETE, REFERENCES;
 *   USERS too: it serves only the local version, where the user-accounts
 *   window of any user keeps it (a server checks its own logins);
 * - POPISDB, KLIENT_SOUBORY, UDALOSTI_UZIVATELE: SELECT only. The version
 *   and the client files are written by the installer (owner); the event
 *   log is written only through PROC_NOVAUDALOST and read through the view
 *   UDALOSTI_UZIVATELE, which shows a login his own events; the table
 *   UDALOSTI itself is the owner's and RDB$ADMIN's. RDB$ADMIN gets every
 *   privilege on all of them;
 * - every procedure and function: EXECUTE; every generator and exception:
 *   USAGE.
 */

SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE VARIABLE V_JMENO VARCHAR(63);
DECLARE VARIABLE V_DRUH VARCHAR(20);
DECLARE VARIABLE V_OBJEKT VARCHAR(100);
DECLARE VARIABLE V_PRAVO VARCHAR(20);
BEGIN
  FOR SELECT TRIM(NAZEV), DRUH FROM (
        SELECT RDB$RELATION_NAME AS NAZEV, 'TABLE' AS DRUH FROM RDB$RELATIONS
          WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
        UNION ALL
        SELECT RDB$PROCEDURE_NAME, 'PROCEDURE' FROM RDB$PROCEDURES
          WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
        UNION ALL
        SELECT RDB$FUNCTION_NAME, 'FUNCTION' FROM RDB$FUNCTIONS
          WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL
        UNION ALL
        SELECT RDB$GENERATOR_NAME, 'GENERATOR' FROM RDB$GENERATORS
          WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
        UNION ALL
        SELECT RDB$EXCEPTION_NAME, 'EXCEPTION' FROM RDB$EXCEPTIONS
          WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0)
      INTO :V_JMENO, :V_DRUH
  DO
  BEGIN
    V_OBJEKT = IIF(V_DRUH = 'TABLE', '', V_DRUH || ' ') || '"' || V_JMENO || '"';
    V_PRAVO = DECODE(V_DRUH, 'TABLE', 'ALL', 'PROCEDURE', 'EXECUTE', 'FUNCTION', 'EXECUTE',
                     'USAGE');
    IF (V_DRUH = 'TABLE' AND V_JMENO = 'UDALOSTI') THEN
      EXECUTE STATEMENT 'GRANT ALL ON ' || V_OBJEKT || ' TO ROLE RDB$ADMIN';
    ELSE IF (V_DRUH = 'TABLE' AND V_JMENO IN ('POPISDB', 'KLIENT_SOUBORY', 'UDALOSTI_UZIVATELE')) THEN
    BEGIN
      EXECUTE STATEMENT 'GRANT SELECT ON ' || V_OBJEKT || ' TO PUBLIC';
      EXECUTE STATEMENT 'GRANT ALL ON ' || V_OBJEKT || ' TO ROLE RDB$ADMIN';
    END
    ELSE
      EXECUTE STATEMENT 'GRANT ' || V_PRAVO || ' ON ' || V_OBJEKT || ' TO PUBLIC';
    IF (CURRENT_USER <> 'ROVARODUD') THEN
      EXECUTE STATEMENT 'GRANT ' || V_PRAVO || ' ON ' || V_OBJEKT
        || ' TO USER ROVARODUD WITH GRANT OPTION';
  END
END^
SET TERM ; ^
COMMIT;

SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (CURRENT_USER <> 'ROVARODUD') THEN
    EXECUTE STATEMENT 'GRANT RDB$ADMIN TO USER ROVARODUD';
END^
SET TERM ; ^
COMMIT;

/* The event log is written through its procedure only and read through its view. */
GRANT SELECT, INSERT, DELETE ON UDALOSTI TO PROCEDURE PROC_NOVAUDALOST;
GRANT SELECT ON UDALOSTI TO VIEW UDALOSTI_UZIVATELE;

COMMIT;
