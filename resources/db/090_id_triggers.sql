/*
 * Key triggers: every table T with an ID column and a generator GEN_T_ID
 * gets the trigger T_BI, which fills a NULL ID from the generator on insert
 * (RETURNING ID hands the new key back to the program). Generated here so
 * that every such table follows the same rule; UDALOSTI has its own since
 * the first script.
 */
SET TERM ^ ;

EXECUTE BLOCK AS
DECLARE VARIABLE V_TABULKA VARCHAR(63);
DECLARE VARIABLE V_GENERATOR VARCHAR(63);
BEGIN
  FOR SELECT TRIM(R.RDB$RELATION_NAME), TRIM(G.RDB$GENERATOR_NAME)
      FROM RDB$RELATIONS R
      JOIN RDB$RELATION_FIELDS F
        ON F.RDB$RELATION_NAME = R.RDB$RELATION_NAME AND F.RDB$FIELD_NAME = 'ID'
      JOIN RDB$GENERATORS G
        ON G.RDB$GENERATOR_NAME = 'GEN_' || TRIM(R.RDB$RELATION_NAME) || '_ID'
      WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL
        AND NOT EXISTS(SELECT 1 FROM RDB$TRIGGERS T
                       WHERE T.RDB$TRIGGER_NAME = TRIM(R.RDB$RELATION_NAME) || '_BI')
      INTO :V_TABULKA, :V_GENERATOR
  DO
    EXECUTE STATEMENT
      'CREATE TRIGGER ' || V_TABULKA || '_BI FOR ' || V_TABULKA ||
      ' ACTIVE BEFORE INSERT POSITION 0 AS BEGIN' ||
      ' IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(' || V_GENERATOR || ', 1); END';
END^

SET TERM ; ^

COMMIT;
