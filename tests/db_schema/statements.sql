-- Statements that the program's windows, dialogs, data modules and the
-- setup library send to the program's database. Where the program fills a
-- table name, a number or a filter into the text, one typical choice is
-- filled in.
--
-- One entry per block of lines; blocks are separated by blank lines. An
-- entry is one or more comment lines, the last of which names the part of
-- the program that runs the statement, then the statement, ending with ";".
-- tests/db_schema prepares every entry against a database built from
-- resources/db.

-- company pick list
select * from PODNIKY order by NAZEV;

-- main data module: database version
select MAJORVERSION || '.' || MINORVERSION || '.' || RELEASEVERSION as VER from POPISDB;

-- main data module: old re-examination terms at login
select CURRENT_DATE as DATUM,
(select count(*) from TERMINYPERIODY where DATUMZKOUSKY < :P_DATUM) as PERIODY
from RDB$DATABASE;

-- main data module: deleting old re-examination terms
delete from TERMINYPERIODY where DATUMZKOUSKY < :P_DATUM;

-- main data module: days since the last backup
select min(CURRENT_DATE - cast(DATUM as DATE)) as ROZDIL from UDALOSTI_UZIVATELE where KOD = 3;

-- number series: shared-series flag of a school
select SPOLCISELNARADA from
SKOLY
where ZO = 1 and DIVIZE = 1 and EVCISLO = 1;

-- number series: shared-series flag of a technologist
select SPOLCISELNARADA from
TECHNOLOGOVE
where ZO = 1 and DIVIZE = 1 and EVCISLO = 1;

-- number series: last EN exam number, own series
select coalesce(max(PROTOKOL), 0) as PROTOKOL from
(
select TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL from APROTOKOLYEN287
union
select TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL from APROTOKOLYEN1418
union
select TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL from APROTOKOLYEN13133
union
select TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL from APROTOKOLYEN17660
union
select TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL from APROTOKOLYEN13067
) as P
where TYPODBER = 'S' and ZO = 1 and DIVIZE = 1 and EVCISLO = 1;

-- number series: last EN exam number, series shared by schools
select coalesce(max(PROTOKOL), 0) as PROTOKOL from
(
select TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL from APROTOKOLYEN287
union
select TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL from APROTOKOLYEN1418
union
select TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL from APROTOKOLYEN13133
union
select TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL from APROTOKOLYEN17660
union
select TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL from APROTOKOLYEN13067
) as P
inner join
SKOLY O
on O.ZO = P.ZO and O.DIVIZE = P.DIVIZE and O.EVCISLO = P.EVCISLO and
TYPODBER = 'S';

-- number series: last railway exam number, own series
select coalesce(max(PROTOKOL), 0) as PROTOKOL from APROTOKOLYTNZ P
where TYPODBER = 'T' and ZO = 1 and DIVIZE = 1 and EVCISLO = 1;

-- number series: last railway exam number, series shared by technologists
select coalesce(max(PROTOKOL), 0) as PROTOKOL from APROTOKOLYTNZ P
inner join
TECHNOLOGOVE O
on O.ZO = P.ZO and O.DIVIZE = P.DIVIZE and O.EVCISLO = P.EVCISLO and
TYPODBER = 'T';

-- number series: shared-series flag of a school for basic exams
select SPOLCISELNARADA from SKOLY where ZO = 1 and DIVIZE = 1 and EVCISLO = 1;

-- number series: last basic exam number, shared series
select coalesce(max(A.CISLOZKOUSKY),0) from AZAKLADNI A inner join SKOLY S on S.ZO = A.ZO and S.DIVIZE = A.DIVIZE and S.EVCISLO = A.EVCISLO and    S.SPOLCISELNARADA = 1;

-- number series: last basic exam number, own series
select coalesce(max(CISLOZKOUSKY),0) from AZAKLADNI where ZO = 1 and DIVIZE = 1 and EVCISLO = 1;

-- number series: last TPG 927 04 exam number
select coalesce(max(CISLOZKOUSKY),0) from ATPG927 where ATB = 1;

-- number series: last trained-worker certificate
select OSVEDCENI_ZASKOLENI from TECHNOLOGOVE where ZO = 1 and DIVIZE = 1 and EVCISLO = 1;

-- number series: last periodic-safety certificate
select OSVEDCENI_PERIODY from TECHNOLOGOVE where ZO = 1 and DIVIZE = 1 and EVCISLO = 1;

-- welder card numbers: card already reserved
select * from PRUKAZY_VYDAT where IDSVARECE = -11;

-- welder card numbers: locking the school row
select PRUKAZ2, PRUKAZ3 from SKOLY where ZO = 1 and DIVIZE = 1 and EVCISLO = 1 with lock;

-- welder card numbers: next number of the school
update SKOLY set PRUKAZ2 = '2', PRUKAZ3 = nullif('A', '') where ZO = 1 and DIVIZE = 1 and EVCISLO = 1;

-- welder card numbers: reserving the card
insert into PRUKAZY_VYDAT(IDSVARECE,PRUKAZ1,PRUKAZ2,PRUKAZ3) values(-11,1,'2',nullif('A',''));

-- deleting a welder: his name
select C_JMENO from OSOBNI where IDSVARECE = :I;

-- deleting a welder
delete from OSOBNI where IDSVARECE = :I;

-- customer of a plastics testing body
select ZO,DIVIZE,EVCISLO from SKOLY where ATBPLASTY = 1;

-- event log window
select KOD, ID, DATUM, JMENOPC, IPADRESA, UZIVATEL, POPIS from UDALOSTI_UZIVATELE order by ID DESCENDING;

-- presets data module: základní materiály with descriptions
select ZAKLMAT, POPIS from (select trim(ZAKLMAT) as ZAKLMAT, trim(POPIS) as POPIS,lpad(iif(ZAKLMAT like '%.%', substring(ZAKLMAT from 1 for char_length(ZAKLMAT) - 2), ZAKLMAT), 6, ' ') as Z1,iif(ZAKLMAT like '%.%', substring(ZAKLMAT from char_length(ZAKLMAT)), null) as Z2 from ZAKLMAT_POPIS order by Z1, Z2) as ZAKLMAT_POPIS;

-- presets data module: metody svařování with descriptions
select * from METODY_POPIS order by METODA;

-- presets data module: přídavné materiály with descriptions
select * from PRIDMAT_POPIS order by PRIDMAT;

-- presets data module: základní materiály
select CISLOEN, ZAKLMAT, POPIS from (select ZAKLMAT.*,lpad(iif(ZAKLMAT like '%.%', substring(ZAKLMAT from 1 for char_length(ZAKLMAT) - 2), ZAKLMAT), 6, ' ') as Z1,iif(ZAKLMAT like '%.%', substring(ZAKLMAT from char_length(ZAKLMAT)), null) as Z2 from ZAKLMAT order by Z1, Z2) as ZAKLMAT;

-- presets data module: metody svařování
select * from METODY order by METODA;

-- presets data module: přídavné materiály
select * from PRIDMAT order by PRIDMAT;

-- presets data module: polohy svařování
select * from POLOHY order by POLOHA;

-- presets data module: druhy spojů
select * from DRUHYSPOJU order by DRUH;

-- presets data module: ochranné plyny
select * from OCHRPLYNY order by OCHRPLYN;

-- presets data module: předvolby základních kurzů
select * from TEXTPROTOKOLYZAKLADNI order by ZKOUSKA;

-- presets data module: předvolby zaškolených pracovníků
select * from TEXTPROTOKOLYDELNICI order by ZKOUSKA;

-- presets data module: moduly pro svařování plastů
select * from PLASTYMODULY order by MODUL;

-- presets data module: skupiny svařování plastů
select * from PLASTYSKUPINY order by cast(substring (SKUPINA from 1 for 1) as smallint),cast(substring(SKUPINA from 3) as smallint);

-- presets data module: seznam sv. škol
select ZO, DIVIZE, EVCISLO, C_EVCISLO from SKOLY order by ZO, DIVIZE, EVCISLO;

-- presets data module: seznam sv. techniků
select ZO, DIVIZE, EVCISLO, C_EVCISLO, C_JMENO from TECHNOLOGOVE order by ZO, DIVIZE, EVCISLO;

-- presets data module: seznam firem
select ID, NAZEV, MESTO from PODNIKY;

-- presets data module: seznam států
select * from STATY order by NAZEV;

-- presets data module: seznam okresů
select OKRES from PSC group by OKRES order by OKRES;

-- presets data module: examiners (technologists and schools)
select ODBER.*, cast(null as char(5)) as PIN from (select 'T' as TYPODBER, ZO, DIVIZE, EVCISLO, C_EVCISLO, ADRESA,         MISTOZKOUSKY,         'Technolog ' || C_EVCISLO || ' - ' ||         C_JMENO as C_FULLEVCISLO  from TECHNOLOGOVE  union  select 'S' as TYPODBER, ZO, DIVIZE, EVCISLO, C_EVCISLO, ADRESA,         MISTOZKOUSKY,         'Škola ' || C_EVCISLO as C_FULLEVCISLO  from SKOLY) as ODBER order by TYPODBER, ZO, DIVIZE, EVCISLO;

-- presets data module: plastics testing bodies
select ATBPLASTY as ATB,'ATB ' || ATBPLASTY || ' (škola ' || C_EVCISLO || ')' as POPIS from SKOLY where ATBPLASTY > 0;

-- settings window: schools
select * from SKOLY;

-- settings window: technologists
select * from TECHNOLOGOVE;

-- settings window: qualification kinds
select OPRAVNENIDRUHY.*,
 (select count(*) from OPRAVNENIZKOUSKY
  where IDDRUHU = OPRAVNENIDRUHY.ID) as C_POCET_VYDANYCH
from OPRAVNENIDRUHY;

-- database helpers: user tables
select Trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$VIEW_BLR is null and RDB$SYSTEM_FLAG = 0;

-- database helpers: indices of a table
select Trim(RDB$INDEX_NAME) from RDB$INDICES where RDB$INDEX_INACTIVE is distinct from 1 and not RDB$INDEX_NAME starting with 'RDB$' and not RDB$INDEX_NAME starting with 'MON$' and RDB$RELATION_NAME = 'OSOBNI';

-- database helpers: procedures
select Trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES;

-- database helpers: roles
select Trim(RDB$ROLE_NAME) from RDB$ROLES;

-- database helpers: generators
select Trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG,0) = 0;

-- database helpers: does a column exist
select iif(exists(select * from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'OSOBNI' and RDB$FIELD_NAME = 'IDSVARECE'),1,0) from RDB$DATABASE;

-- database helpers: does a view exist
select exists(select * from RDB$VIEW_RELATIONS where RDB$VIEW_NAME = 'VW_PSC') from RDB$DATABASE;

-- database helpers: does a foreign key exist
select iif(exists(select * from RDB$RELATION_CONSTRAINTS  where RDB$CONSTRAINT_NAME = 'FK_APROTOKOLYEN287_KURZ' and  RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'),1,0) from RDB$DATABASE;

-- database helpers: primary key constraint
select RDB$CONSTRAINT_NAME from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME = :P_TABLENAME and upper(RDB$CONSTRAINT_TYPE) = 'PRIMARY KEY';

-- database helpers: primary key index
select RDB$INDEX_NAME from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME = :P_TABLENAME and upper(RDB$CONSTRAINT_TYPE) = 'PRIMARY KEY';

-- database helpers: computed column
select F.RDB$COMPUTED_SOURCE, RF.RDB$FIELD_POSITION + 1, RF.RDB$DESCRIPTION from RDB$RELATION_FIELDS RF inner join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE where trim(RF.RDB$FIELD_NAME) = :P_FIELD_NAME and trim(RF.RDB$RELATION_NAME) = :P_TABLE_NAME;

-- database helpers: procedure parameter default
select coalesce(PP.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) from RDB$PROCEDURE_PARAMETERS PP left outer join RDB$FIELDS F on F.RDB$FIELD_NAME = PP.RDB$FIELD_SOURCE where PP.RDB$PROCEDURE_NAME='PROC_NOVAUDALOST' and PP.RDB$PARAMETER_NAME = 'P_MAXPOCET';

-- database helpers: current user
select current_user from RDB$DATABASE;

-- database helpers: current role
select current_role from RDB$DATABASE;

-- database helpers: database owner
select RDB$OWNER_NAME from RDB$RELATIONS where RDB$RELATION_NAME = 'RDB$DATABASE';

-- database helpers: is the user an administrator
select count(*) from SEC$USERS where SEC$USER_NAME=:P_USER and SEC$ACTIVE and SEC$ADMIN;

-- database helpers: server time
select cast('NOW' as TIMESTAMP) from RDB$DATABASE;

-- database helpers: generator value
select gen_id(GEN_PODNIKY_ID, 0) from RDB$DATABASE;

-- privileges: role membership
select Trim(RDB$PRIVILEGE) as RDB_PRIVILEGE from RDB$USER_PRIVILEGES where RDB$USER = :P_USERNAME and RDB$RELATION_NAME = :P_OBJECTNAME and       RDB$USER_TYPE = :P_USERTYPE and RDB$OBJECT_TYPE = :P_OBJECTTYPE group by RDB_PRIVILEGE;

-- privileges: object privileges
select Trim(RDB$PRIVILEGE) as RDB_PRIVILEGE from RDB$USER_PRIVILEGES where RDB$USER = :P_USERNAME and RDB$RELATION_NAME = :P_OBJECTNAME and       RDB$USER_TYPE = :P_USERTYPE and RDB$OBJECT_TYPE = :P_OBJECTTYPE and       RDB$FIELD_NAME is not distinct from :P_FIELDNAME group by RDB_PRIVILEGE;

-- local users: does the user exist
select count(*) as CNT from USERS where USER_NAME = :P_USERNAME;

-- local users: list
select USER_NAME, PASSWD, FIRST_NAME, MIDDLE_NAME, LAST_NAME from USERS;

-- server users: does the user exist
select count(*) from SEC$USERS where SEC$USER_NAME = 'SYSDBA';

-- SQL viewer: tables
select Trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$VIEW_BLR is null and RDB$SYSTEM_FLAG = 0order by RDB$RELATION_NAME;

-- SQL viewer: columns of a table
select Trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :RN ORDER BY RDB$FIELD_POSITION;

-- generator check: column maximum
select (select Coalesce(Max(ID),0) from PODNIKY) as FIELD_VALUE from RDB$DATABASE;

-- generator check: all generators at once
execute block returns(GEN_NAME Varchar(30),TABLE_NAME Varchar(30),FIELD_NAME Varchar(30),C_FIELD_NAME Varchar(60),GEN_VALUE Bigint,FIELD_VALUE Bigint)as begin GEN_NAME='GEN_PODNIKY_ID';TABLE_NAME='PODNIKY';FIELD_NAME='ID';GEN_VALUE=GEN_ID("GEN_PODNIKY_ID",0);select Coalesce(Max(ID),0) from PODNIKY into :FIELD_VALUE;C_FIELD_NAME='PODNIKY.ID';suspend;end;

-- database maintenance: shutdown mode
select MON$SHUTDOWN_MODE from MON$DATABASE;

-- user accounts window: local users
select USER_NAME as USER_NAME, PASSWD as PASSWD, FIRST_NAME as FIRST_NAME,        MIDDLE_NAME as MIDDLE_NAME, LAST_NAME as LAST_NAME from USERS;

-- user accounts window: server users
select SEC$USERS.*,coalesce(SEC$ACTIVE,true) as SEC$C_ACTIVE
from SEC$USERS;

-- user accounts window: roles of a user
select * from RDB$USER_PRIVILEGES
where RDB$USER='SYSDBA' and
RDB$RELATION_NAME=:P_ROLENAME and
RDB$USER_TYPE=8 and
RDB$OBJECT_TYPE=13;

-- welder dialog: welder by ID
select * from OSOBNI
where IDSVARECE = :P_IDSVARECE;

-- welder search: welder list
select IDSVARECE, DATUMNAR, DATUMNAR1, MNAR, C_JMENO, C_PRUKAZ
,Extract(Day from DATUMNAR) || '.' || Extract(Month from DATUMNAR) || '.' || Extract(Year from DATUMNAR) || ', ' || MNAR as C_DATUMNARMNAR
from OSOBNI;

-- welder card: stamps
select * from RAZIDLA where IDSVARECE = :IDSVARECE;

-- welder card: personal data
select OSOBNI.*,STATY.NAZEV as C_STAT,
iif(DateDiff(YEAR from DATUMFOTO to current_date)<10,FOTO,null) as C_FOTO,
case when DATUMFOTO is null then 'Fotografie svářeče není dostupná'
when DateDiff(YEAR from DATUMFOTO to current_date)<10 then 'Fotografie svářeče ze dne ' || DATUMFOTO
else 'Fotografie svářeče je starší než deset let!' end as C_DATUMFOTO,
PV.PRUKAZ1 || '-' || PV.PRUKAZ2 || coalesce('-' || PV.PRUKAZ3,'') as C_VYDATPRUKAZ
from OSOBNI
left outer join PRUKAZY_VYDAT PV
on PV.IDSVARECE = OSOBNI.IDSVARECE
left outer join STATY
on STATY.STAT = OSOBNI.STAT
where OSOBNI.IDSVARECE = :P_IDSVARECE;

-- certificate dialogs: basic exams of the welder
select ZKOUSKA from D705 where IDSVARECE = :IDSVARECE;

-- certificate dialogs: trainings of the welder
select ZKOUSKA from D705ZASKOLENI where IDSVARECE = :IDSVARECE;

-- certificate dialogs: EN exams of the welder
select ZKOUSKA from DEN where IDSVARECE = :IDSVARECE;

-- certificate dialogs: most frequent EN designations
select first 40 CISLOEN, ZKOUSKA
from DEN
group by CISLOEN, ZKOUSKA
order by count(*) desc;

-- qualification dialog: qualification kinds
select ID, NAZEV, PLATNOST from OPRAVNENIDRUHY;

-- qualification dialog: welder by birth number
select * from OSOBNI
where DATUMNAR = :P_DATUMNAR and DATUMNAR1 = :P_DATUMNAR1;

-- personal-data consent: printed today
update OSOBNI set SOUHLAS = CURRENT_DATE
where IDSVARECE = :P_IDSVARECE;

-- theory tests: question groups
select TESTYOKRUHY.*,
       (select count(*) from TESTYOTAZKY
        where IDOKRUHU = TESTYOKRUHY.ID) as C_POCET
from TESTYOKRUHY order by JMENO;

-- theory tests: questions of a group
select * from TESTYOTAZKY
where IDOKRUHU = :ID
order by PORADI;

-- theory tests: copying a question
select TESTYOTAZKY.*, 2 as C_GROUPID from TESTYOTAZKY where ID = 1;

-- national-body import: local welders
select * from OSOBNI;

-- national-body import: number of local welders
select count(*) as CNT from OSOBNI;

-- welder download by ID: welder name
select C_JMENO from OSOBNI where IDSVARECE = :P_IDSVARECE;

-- company address book: category filter
select * from PODNIKY
where exists(select * from KATEGORIEPODNIKY KP where KP.PODNIK = PODNIKY.ID and KATEGORIE in (-1));

-- document pick list: WPS with its most used process
select WPS.*,
  (select first 1 METODA from WPSVRSTVY
   where WPS = WPS.WPS
   group by METODA order by count(*) desc) as METODA1
from WPS;

-- document pick list: BPS with its most used process
select BPS.*,
  (select first 1 METODA from BPSVRSTVY
   where BPS = BPS.BPS
   group by METODA order by count(*) desc) as METODA1
from BPS;

-- re-examination window: one welder
select OSOBNI.*, EMAIL as C_EMAIL
from OSOBNI
where IDSVARECE = :P_IDSVARECE;

-- other qualifications: kind name
select NAZEV from OPRAVNENIDRUHY where ID = 1;

-- course presets: basic courses
select * from TEXTPROTOKOLYZAKLADNI order by ZKOUSKA;

-- course presets: trained workers
select * from TEXTPROTOKOLYDELNICI order by ZKOUSKA;

-- code-list presets: shielding gases
select * from OCHRPLYNY;

-- exam window: welder by birth number
select * from OSOBNI
where DATUMNAR = :P_DATUMNAR and DATUMNAR1 = :P_DATUMNAR1;

-- exam window: welder by ID
select * from OSOBNI
where IDSVARECE = :P_IDSVARECE;

-- ČSN 05 0705 exam window: basic exams of the welder
SELECT D705.*
FROM D705
WHERE IDSVARECE = :IDSVARECE;

-- periodic safety exams: protocols
select APP.*, 'T' as TYPODBER,
(select count(*) from APERIODY
 where ZO = APP.ZO and DIVIZE = APP.DIVIZE and
       EVCISLO = APP.EVCISLO and
       PROTOKOL = APP.PROTOKOL) as POCETZKOUSEK
from APROTOKOLYPERIODY APP
where ZO = :P_ZO and DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO
order by ZO, DIVIZE, DATUMZKOUSKY;

-- periodic safety exams: exams of a protocol
select A.*, O.C_JMENO, O.DATUMNAR, O.MNAR,
iif(A.PROSPEL = 1, 1, 0) as C_PROSPEL
from APERIODY A inner join OSOBNI O
on O.IDSVARECE = A.IDSVARECE
where ZO = :ZO and DIVIZE = :DIVIZE and
EVCISLO = :EVCISLO and PROTOKOL = :PROTOKOL
order by ID;

-- periodic safety exams: welders for the consent print
select OSOBNI.* from
(select IDSVARECE from APERIODY A
 where ZO = :ZO and DIVIZE = :DIVIZE and
       EVCISLO = :EVCISLO and PROTOKOL = :PROTOKOL
 group by IDSVARECE) as A
inner join OSOBNI
on OSOBNI.IDSVARECE = A.IDSVARECE;

-- periodic safety exams: exam search
select (A.ZO || '-' || lpad(A.EVCISLO,3,'0') || '/' ||
A.PROTOKOL) AS C_PROTOKOL, O.C_JMENO, O.DATUMNAR, O.MNAR,
P.DATUMZKOUSKY, A.PROSPEL as C_PROSPEL
,Extract(Day from DATUMNAR) || '.' || Extract(Month from DATUMNAR) || '.' || Extract(Year from DATUMNAR) || ', ' || MNAR as C_DATUMNARMNAR
from APERIODY A
inner join OSOBNI O
on O.IDSVARECE = A.IDSVARECE
inner join APROTOKOLYPERIODY P
on P.ZO = A.ZO and P.DIVIZE = A.DIVIZE and
   P.EVCISLO = A.EVCISLO and P.PROTOKOL = A.PROTOKOL;

-- periodic safety exams: shared-series flag
select SPOLCISELNARADA from TECHNOLOGOVE
where ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO;

-- periodic safety exams: next protocol number, shared series
select coalesce(max(PROTOKOL), 0) as PROTOKOL
from APROTOKOLYPERIODY AP
inner join
TECHNOLOGOVE T
on T.ZO = AP.ZO and T.DIVIZE = AP.DIVIZE and
   T.EVCISLO = AP.EVCISLO and T.SPOLCISELNARADA = 1;

-- periodic safety exams: next protocol number, own series
select coalesce(max(PROTOKOL), 0) as PROTOKOL
from APROTOKOLYPERIODY AP
where ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO;

-- periodic safety exams: class book, protocol
select APP.*,0 as TYPSYSTEMU,DATUMZKOUSKY as KURZOD,DATUMZKOUSKY as KURZDO,
       null as HODINTEORIE, null as HODINPRAXE,
       T.ADRESA, 'T' as TYPODBER
from APROTOKOLYPERIODY as APP
inner join TECHNOLOGOVE T
on T.ZO = APP.ZO and T.DIVIZE = APP.DIVIZE and T.EVCISLO = APP.EVCISLO
where APP.ZO = 1 and APP.DIVIZE = 1 and APP.EVCISLO = 1 and APP.PROTOKOL = 1;

-- periodic safety exams: class book, exams
select AP.*, O.C_JMENO,
'Doškolení a přezkoušení z bezpečnosti při svařování' as ZKOUSKA
from APERIODY as AP
inner join OSOBNI O
on O.IDSVARECE = AP.IDSVARECE
where ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO and      PROTOKOL = :PROTOKOL
order by O.PRIJMENI, AP.IDSVARECE;

-- periodic safety export: designations of a welder
select ZKOUSKA from
(select ZKOUSKA from D705
 where IDSVARECE = :IDSVARECE
 union
 select ZKOUSKA from D705ZASKOLENI
 where IDSVARECE = :IDSVARECE) as D705
group by ZKOUSKA order by ZKOUSKA;

-- periodic safety export: marking an exam as sent
update APERIODY set ANBID = :ANBID
where ID = :ID;

-- periodic safety export: protocol to send
select 'T' as TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL,
       DATUMZKOUSKY, POZNAMKA
from APROTOKOLYPERIODY
where ZO = 1 and DIVIZE = 1 and EVCISLO = 1 and PROTOKOL = 1;

-- periodic safety export: exams to send
select ID, 5 as IDPROTOKOLU,
       P.IDSVARECE,
       P.BEZP610, P.BEZP630, P.BEZP650, P.BEZPOSTATNI, P.BEZPPLASTY,
       OSVEDCENI, DATUMNAR, DATUMNAR1,
       PRIJMENI, JMENO, TITULPREDJMENEM, TITULZAJMENEM,
       PRUKAZ1, PRUKAZ2, PRUKAZ3, MNAR, STAT, P.ZAMESTNAVATEL, null as D705
from APERIODY P inner join OSOBNI O
on O.IDSVARECE = P.IDSVARECE
where ZO = 1 and DIVIZE = 1 and EVCISLO = 1 and PROTOKOL = 1 and PROSPEL = 1;

-- periodic safety import: last exported protocol
select coalesce(max(PROTOKOL),0) from APROTOKOLYPERIODY where ZO = 1 and DIVIZE = 1 and EVCISLO = 1 and       ANBID is not null;

-- trained workers: protocols
select APD.*, 'T' as TYPODBER,
(select count(*) from ADELNICI
 where ZO = APD.ZO and DIVIZE = APD.DIVIZE and
       EVCISLO = APD.EVCISLO and
       PROTOKOL = APD.PROTOKOL) as POCETZKOUSEK
from APROTOKOLYDELNICI APD
where ZO = :P_ZO and DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO
order by PROTOKOL;

-- trained workers: exams of a protocol
select A.*,
iif(PROSPEL = 1, 1, 0) as C_PROSPEL,
O.C_JMENO, O.DATUMNAR, O.MNAR
from ADELNICI A inner join OSOBNI O
on O.IDSVARECE = A.IDSVARECE
where ZO = :ZO and DIVIZE = :DIVIZE AND
EVCISLO = :EVCISLO AND PROTOKOL = :PROTOKOL
order by ID;

-- trained workers: deleting an exam
DELETE FROM ADELNICI
WHERE ID = :ID;

-- trained workers: exam search
select (A.ZO || '/' || lpad(A.EVCISLO,3,'0') || '/' ||
A.PROTOKOL) AS C_PROTOKOL, O.C_JMENO, O.DATUMNAR, O.MNAR,
P.ZKOUSKA, P.DATUMZKOUSKY, A.PROSPEL as C_PROSPEL
,Extract(Day from DATUMNAR) || '.' || Extract(Month from DATUMNAR) || '.' || Extract(Year from DATUMNAR) || ', ' || MNAR as C_DATUMNARMNAR
from ADELNICI A
inner join OSOBNI O
on O.IDSVARECE = A.IDSVARECE
inner join APROTOKOLYDELNICI P
on P.ZO = A.ZO and P.DIVIZE = A.DIVIZE and
   P.EVCISLO = A.EVCISLO and P.PROTOKOL = A.PROTOKOL;

-- trained workers: next exam number
select coalesce(max(CISLOZKOUSKY),0) + 1 from ADELNICI where ZO = 1 and DIVIZE = 1 and EVCISLO = 1;

-- trained workers: most frequent predseda
select first 10 PREDSEDA, COUNT(*) as CNT
from APROTOKOLYDELNICI
where nullif(PREDSEDA, '') is not null
group by PREDSEDA
order by CNT desc;

-- trained workers: most frequent komise1
select first 10 KOMISE1, COUNT(*) as CNT
from APROTOKOLYDELNICI
where nullif(KOMISE1, '') is not null
group by KOMISE1
order by CNT desc;

-- trained workers: most frequent komise2
select first 10 KOMISE2, COUNT(*) as CNT
from APROTOKOLYDELNICI
where nullif(KOMISE2, '') is not null
group by KOMISE2
order by CNT desc;

-- trained workers: presets of a designation
select * from
(select ZKOUSKA, NAZEV, HODINTEORIE, HODINPRAXE
 from TEXTPROTOKOLYDELNICI
 where ZKOUSKA = :P_ZKOUSKA
 union
 select * from
 (select first 1 ZKOUSKA, NAZEV, HODINTEORIE, HODINPRAXE
  from APROTOKOLYDELNICI
  where not exists(select * from TEXTPROTOKOLYDELNICI
                   where ZKOUSKA = :P_ZKOUSKA) and
        ZKOUSKA = :P_ZKOUSKA
  order by DATUMZKOUSKY desc)) as PREDVOLBA
left outer join
(select first 1 ZKOUSKA, OPRAVNENI
 from APROTOKOLYDELNICI
 where ZKOUSKA = :P_ZKOUSKA
 order by DATUMZKOUSKY desc ) as ZKOUSKA
 on ZKOUSKA.ZKOUSKA = PREDVOLBA.ZKOUSKA;

-- trained workers: technologist of a new protocol
select MISTOZKOUSKY, SPOLCISELNARADA from TECHNOLOGOVE
where ZO = :P_ZO and DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO;

-- trained workers: next protocol number, shared series
select coalesce(max(PROTOKOL), 0) as PROTOKOL
from APROTOKOLYDELNICI AD
inner join
TECHNOLOGOVE T
on T.ZO = AD.ZO and T.DIVIZE = AD.DIVIZE and
   T.EVCISLO = AD.EVCISLO and T.SPOLCISELNARADA = 1;

-- trained workers: next protocol number, own series
select coalesce(max(PROTOKOL), 0) as PROTOKOL
from APROTOKOLYDELNICI AD
where ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO;

-- trained workers: class book, protocol
select APP.*,0 as TYPSYSTEMU,ZACATEK as KURZOD,KONEC as KURZDO,
       T.ADRESA, 'T' as TYPODBER
from APROTOKOLYDELNICI as APP
inner join TECHNOLOGOVE T
on T.ZO = APP.ZO and T.DIVIZE = APP.DIVIZE and T.EVCISLO = APP.EVCISLO
where APP.ZO = 1 and APP.DIVIZE = 1 and APP.EVCISLO = 1 and APP.PROTOKOL = 1;

-- trained workers: class book, exams
select AP.*, AP.ORGANIZACE as ZAMESTNAVATEL, O.C_JMENO,
'Zaškolení svářečů' as ZKOUSKA
from ADELNICI as AP
inner join OSOBNI O
on O.IDSVARECE = AP.IDSVARECE
where ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO and PROTOKOL = :PROTOKOL
order by O.PRIJMENI, AP.IDSVARECE;

-- EN exam window: courses with their exam count (APROTOKOLYEN287)
select AKURZYUREDNI.*,
extract(YEAR FROM DATUMZKOUSKY) as C_ROK,
(select count(*) FROM APROTOKOLYEN287
where ZO = AKURZYUREDNI.ZO and DIVIZE = AKURZYUREDNI.DIVIZE and
EVCISLO = AKURZYUREDNI.EVCISLO and CISLOKURZU = AKURZYUREDNI.PROTOKOL) as POCETZKOUSEK
from AKURZYUREDNI
where TYPODBER = :P_TYPODBER and ZO = :P_ZO AND DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO
order by PROTOKOL;

-- EN exam window: courses with their exam count (APROTOKOLYEN1418)
select AKURZYUREDNI.*,
extract(YEAR FROM DATUMZKOUSKY) as C_ROK,
(select count(*) FROM APROTOKOLYEN1418
where ZO = AKURZYUREDNI.ZO and DIVIZE = AKURZYUREDNI.DIVIZE and
EVCISLO = AKURZYUREDNI.EVCISLO and CISLOKURZU = AKURZYUREDNI.PROTOKOL) as POCETZKOUSEK
from AKURZYUREDNI
where TYPODBER = :P_TYPODBER and ZO = :P_ZO AND DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO
order by PROTOKOL;

-- EN exam window: courses with their exam count (APROTOKOLYEN13133)
select AKURZYUREDNI.*,
extract(YEAR FROM DATUMZKOUSKY) as C_ROK,
(select count(*) FROM APROTOKOLYEN13133
where ZO = AKURZYUREDNI.ZO and DIVIZE = AKURZYUREDNI.DIVIZE and
EVCISLO = AKURZYUREDNI.EVCISLO and CISLOKURZU = AKURZYUREDNI.PROTOKOL) as POCETZKOUSEK
from AKURZYUREDNI
where TYPODBER = :P_TYPODBER and ZO = :P_ZO AND DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO
order by PROTOKOL;

-- EN exam window: courses with their exam count (APROTOKOLYEN17660)
select AKURZYUREDNI.*,
extract(YEAR FROM DATUMZKOUSKY) as C_ROK,
(select count(*) FROM APROTOKOLYEN17660
where ZO = AKURZYUREDNI.ZO and DIVIZE = AKURZYUREDNI.DIVIZE and
EVCISLO = AKURZYUREDNI.EVCISLO and CISLOKURZU = AKURZYUREDNI.PROTOKOL) as POCETZKOUSEK
from AKURZYUREDNI
where TYPODBER = :P_TYPODBER and ZO = :P_ZO AND DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO
order by PROTOKOL;

-- EN exam window: courses with their exam count (APROTOKOLYEN13067)
select AKURZYUREDNI.*,
extract(YEAR FROM DATUMZKOUSKY) as C_ROK,
(select count(*) FROM APROTOKOLYEN13067
where ZO = AKURZYUREDNI.ZO and DIVIZE = AKURZYUREDNI.DIVIZE and
EVCISLO = AKURZYUREDNI.EVCISLO and CISLOKURZU = AKURZYUREDNI.PROTOKOL) as POCETZKOUSEK
from AKURZYUREDNI
where TYPODBER = :P_TYPODBER and ZO = :P_ZO AND DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO
order by PROTOKOL;

-- EN exam window: exams of a course (APROTOKOLYEN287)
select OSV.*,
case when OSV.PRAXE = 1 and OSV.TEORIE = 1 then 1
     when OSV.PRAXE = 0 or OSV.TEORIE = 0 then 0
     else null end AS C_PROSPEL,
O.DATUMNAR, O.DATUMNAR1, O.MNAR, O.STAT,
O.PRIJMENI, O.JMENO, O.C_JMENO, O.C_PRUKAZ,
iif(O.FOTO is null or DateDiff(DAY from O.DATUMFOTO to current_date)>=3460,0,1) as C_FOTO,
PV.PRUKAZ1 || '-' || PV.PRUKAZ2 || coalesce('-' || PV.PRUKAZ3,'') as C_VYDATPRUKAZCISLO
from APROTOKOLYEN287 OSV inner join OSOBNI O
on O.IDSVARECE = OSV.IDSVARECE
left outer join PRUKAZY_VYDAT PV
on O.PRUKAZ1 is null and OSV.VYDATPRUKAZ = 1 and PV.IDSVARECE = OSV.IDSVARECE
where TYPODBER = :TYPODBER and ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO and CISLOKURZU = :PROTOKOL
order by PROTOKOL;

-- EN exam window: exams of a course (APROTOKOLYEN1418)
select OSV.*,
case when OSV.PRAXE = 1 and OSV.TEORIE = 1 then 1
     when OSV.PRAXE = 0 or OSV.TEORIE = 0 then 0
     else null end AS C_PROSPEL,
O.DATUMNAR, O.DATUMNAR1, O.MNAR, O.STAT,
O.PRIJMENI, O.JMENO, O.C_JMENO, O.C_PRUKAZ,
iif(O.FOTO is null or DateDiff(DAY from O.DATUMFOTO to current_date)>=3460,0,1) as C_FOTO,
PV.PRUKAZ1 || '-' || PV.PRUKAZ2 || coalesce('-' || PV.PRUKAZ3,'') as C_VYDATPRUKAZCISLO
from APROTOKOLYEN1418 OSV inner join OSOBNI O
on O.IDSVARECE = OSV.IDSVARECE
left outer join PRUKAZY_VYDAT PV
on O.PRUKAZ1 is null and OSV.VYDATPRUKAZ = 1 and PV.IDSVARECE = OSV.IDSVARECE
where TYPODBER = :TYPODBER and ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO and CISLOKURZU = :PROTOKOL
order by PROTOKOL;

-- EN exam window: exams of a course (APROTOKOLYEN13133)
select OSV.*,
case when OSV.PRAXE = 1 and OSV.TEORIE = 1 then 1
     when OSV.PRAXE = 0 or OSV.TEORIE = 0 then 0
     else null end AS C_PROSPEL,
O.DATUMNAR, O.DATUMNAR1, O.MNAR, O.STAT,
O.PRIJMENI, O.JMENO, O.C_JMENO, O.C_PRUKAZ,
iif(O.FOTO is null or DateDiff(DAY from O.DATUMFOTO to current_date)>=3460,0,1) as C_FOTO,
PV.PRUKAZ1 || '-' || PV.PRUKAZ2 || coalesce('-' || PV.PRUKAZ3,'') as C_VYDATPRUKAZCISLO
from APROTOKOLYEN13133 OSV inner join OSOBNI O
on O.IDSVARECE = OSV.IDSVARECE
left outer join PRUKAZY_VYDAT PV
on O.PRUKAZ1 is null and OSV.VYDATPRUKAZ = 1 and PV.IDSVARECE = OSV.IDSVARECE
where TYPODBER = :TYPODBER and ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO and CISLOKURZU = :PROTOKOL
order by PROTOKOL;

-- EN exam window: exams of a course (APROTOKOLYEN17660)
select OSV.*,
DRUH || '-' || DRUHSPOJE as C_DRUHSPOJE,
case when OSV.PRAXE = 1 and OSV.TEORIE = 1 then 1
     when OSV.PRAXE = 0 or OSV.TEORIE = 0 then 0
     else null end AS C_PROSPEL,
O.DATUMNAR, O.DATUMNAR1, O.MNAR, O.STAT,
O.PRIJMENI, O.JMENO, O.C_JMENO, O.C_PRUKAZ,
iif(O.FOTO is null or DateDiff(DAY from O.DATUMFOTO to current_date)>=3460,0,1) as C_FOTO,
PV.PRUKAZ1 || '-' || PV.PRUKAZ2 || coalesce('-' || PV.PRUKAZ3,'') as C_VYDATPRUKAZCISLO
from APROTOKOLYEN17660 OSV inner join OSOBNI O
on O.IDSVARECE = OSV.IDSVARECE
left outer join PRUKAZY_VYDAT PV
on O.PRUKAZ1 is null and OSV.VYDATPRUKAZ = 1 and PV.IDSVARECE = OSV.IDSVARECE
where TYPODBER = :TYPODBER and ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO and CISLOKURZU = :PROTOKOL
order by PROTOKOL;

-- EN exam window: exams of a course (APROTOKOLYEN13067)
select OSV.*,
case when OSV.PRAXE = 1 and OSV.TEORIE = 1 then 1
     when OSV.PRAXE = 0 or OSV.TEORIE = 0 then 0
     else null end AS C_PROSPEL,
O.DATUMNAR, O.DATUMNAR1, O.MNAR, O.STAT,
O.PRIJMENI, O.JMENO, O.C_JMENO, O.C_PRUKAZ,
iif(O.FOTO is null or DateDiff(DAY from O.DATUMFOTO to current_date)>=3460,0,1) as C_FOTO,
PV.PRUKAZ1 || '-' || PV.PRUKAZ2 || coalesce('-' || PV.PRUKAZ3,'') as C_VYDATPRUKAZCISLO
from APROTOKOLYEN13067 OSV inner join OSOBNI O
on O.IDSVARECE = OSV.IDSVARECE
left outer join PRUKAZY_VYDAT PV
on O.PRUKAZ1 is null and OSV.VYDATPRUKAZ = 1 and PV.IDSVARECE = OSV.IDSVARECE
where TYPODBER = :TYPODBER and ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO and CISLOKURZU = :PROTOKOL
order by PROTOKOL;

-- EN exam window: welders for the consent print
select OSOBNI.* from
(select IDSVARECE from
 (select IDSVARECE from APROTOKOLYEN287
where TYPODBER = :TYPODBER and ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO and CISLOKURZU = :PROTOKOL
  union
  select IDSVARECE from APROTOKOLYEN1418
where TYPODBER = :TYPODBER and ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO and CISLOKURZU = :PROTOKOL
  union
  select IDSVARECE from APROTOKOLYEN13133
where TYPODBER = :TYPODBER and ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO and CISLOKURZU = :PROTOKOL
)  group by IDSVARECE)as A
inner join OSOBNI
on OSOBNI.IDSVARECE = A.IDSVARECE;

-- EN exam window: EN certificate records of the welder
select * from DEN
where IDSVARECE = :IDSVARECE
order by C_DATUMPLATNOSTI desc;

-- BOOLEAN is a reserved word in Firebird 3: the domain is written "BOOLEAN"
-- EN exam window: exam search (APROTOKOLYEN287)
select (A.ZO || '-' || lpad(A.EVCISLO,3,'0') || '/' ||
A.PROTOKOL) AS C_PROTOKOL, O.C_JMENO, O.DATUMNAR, O.MNAR,
A.ZKOUSKA, A.DATUMZKOUSKY,
cast(case when A.TEORIE = 1 and A.PRAXE  = 1 then 1
     when A.TEORIE is null or A.PRAXE is null then null
     else 0 end as type of "BOOLEAN") as C_PROSPEL
,Extract(Day from DATUMNAR) || '.' || Extract(Month from DATUMNAR) || '.' || Extract(Year from DATUMNAR) || ', ' || MNAR as C_DATUMNARMNAR
from APROTOKOLYEN287 A
inner join OSOBNI O
on O.IDSVARECE = A.IDSVARECE;

-- BOOLEAN is a reserved word in Firebird 3: the domain is written "BOOLEAN"
-- EN exam window: exam search (APROTOKOLYEN1418)
select (A.ZO || '-' || lpad(A.EVCISLO,3,'0') || '/' ||
A.PROTOKOL) AS C_PROTOKOL, O.C_JMENO, O.DATUMNAR, O.MNAR,
A.ZKOUSKA, A.DATUMZKOUSKY,
cast(case when A.TEORIE = 1 and A.PRAXE  = 1 then 1
     when A.TEORIE is null or A.PRAXE is null then null
     else 0 end as type of "BOOLEAN") as C_PROSPEL
,Extract(Day from DATUMNAR) || '.' || Extract(Month from DATUMNAR) || '.' || Extract(Year from DATUMNAR) || ', ' || MNAR as C_DATUMNARMNAR
from APROTOKOLYEN1418 A
inner join OSOBNI O
on O.IDSVARECE = A.IDSVARECE;

-- BOOLEAN is a reserved word in Firebird 3: the domain is written "BOOLEAN"
-- EN exam window: exam search (APROTOKOLYEN13133)
select (A.ZO || '-' || lpad(A.EVCISLO,3,'0') || '/' ||
A.PROTOKOL) AS C_PROTOKOL, O.C_JMENO, O.DATUMNAR, O.MNAR,
A.ZKOUSKA, A.DATUMZKOUSKY,
cast(case when A.TEORIE = 1 and A.PRAXE  = 1 then 1
     when A.TEORIE is null or A.PRAXE is null then null
     else 0 end as type of "BOOLEAN") as C_PROSPEL
,Extract(Day from DATUMNAR) || '.' || Extract(Month from DATUMNAR) || '.' || Extract(Year from DATUMNAR) || ', ' || MNAR as C_DATUMNARMNAR
from APROTOKOLYEN13133 A
inner join OSOBNI O
on O.IDSVARECE = A.IDSVARECE;

-- BOOLEAN is a reserved word in Firebird 3: the domain is written "BOOLEAN"
-- EN exam window: exam search (APROTOKOLYEN17660)
select (A.ZO || '-' || lpad(A.EVCISLO,3,'0') || '/' ||
A.PROTOKOL) AS C_PROTOKOL, O.C_JMENO, O.DATUMNAR, O.MNAR,
A.ZKOUSKA, A.DATUMZKOUSKY,
cast(case when A.TEORIE = 1 and A.PRAXE  = 1 then 1
     when A.TEORIE is null or A.PRAXE is null then null
     else 0 end as type of "BOOLEAN") as C_PROSPEL
,Extract(Day from DATUMNAR) || '.' || Extract(Month from DATUMNAR) || '.' || Extract(Year from DATUMNAR) || ', ' || MNAR as C_DATUMNARMNAR
from APROTOKOLYEN17660 A
inner join OSOBNI O
on O.IDSVARECE = A.IDSVARECE;

-- BOOLEAN is a reserved word in Firebird 3: the domain is written "BOOLEAN"
-- EN exam window: exam search (APROTOKOLYEN13067)
select (A.ZO || '-' || lpad(A.EVCISLO,3,'0') || '/' ||
A.PROTOKOL) AS C_PROTOKOL, O.C_JMENO, O.DATUMNAR, O.MNAR,
A.ZKOUSKA, A.DATUMZKOUSKY,
cast(case when A.TEORIE = 1 and A.PRAXE  = 1 then 1
     when A.TEORIE is null or A.PRAXE is null then null
     else 0 end as type of "BOOLEAN") as C_PROSPEL
,Extract(Day from DATUMNAR) || '.' || Extract(Month from DATUMNAR) || '.' || Extract(Year from DATUMNAR) || ', ' || MNAR as C_DATUMNARMNAR
from APROTOKOLYEN13067 A
inner join OSOBNI O
on O.IDSVARECE = A.IDSVARECE;

-- EN exam window: issuing a stamp
insert into RAZIDLA
(IDSVARECE, RAZIDLO, DATUMVYDANI)
values
(:P_IDSVARECE, :P_RAZIDLO, CURRENT_DATE);

-- EN exam window: customer of a new course (school)
select SPOLCISELNARADA, cast(ADRESA as Varchar(1000)) from SKOLY where ZO = 1 and DIVIZE = 1 and EVCISLO = 1;

-- EN exam window: customer of a new course (technologist)
select SPOLCISELNARADA, cast(ADRESA as Varchar(1000)) from TECHNOLOGOVE where ZO = 1 and DIVIZE = 1 and EVCISLO = 1;

-- EN exam window: next course number, series shared by schools
select coalesce(max(PROTOKOL), 0) as PROTOKOL
from AKURZYUREDNI AU
inner join
(select 'S' as TYPODBER, ZO, DIVIZE, EVCISLO
 from SKOLY
 where SPOLCISELNARADA = 1) as O
on O.TYPODBER = AU.TYPODBER and O.ZO = AU.ZO and
   O.DIVIZE = AU.DIVIZE and O.EVCISLO = AU.EVCISLO;

-- EN exam window: next course number, series shared by technologists
select coalesce(max(PROTOKOL), 0) as PROTOKOL
from AKURZYUREDNI AU
inner join
(select 'T' as TYPODBER, ZO, DIVIZE, EVCISLO
 from TECHNOLOGOVE
 where SPOLCISELNARADA = 1) as O
on O.TYPODBER = AU.TYPODBER and O.ZO = AU.ZO and
   O.DIVIZE = AU.DIVIZE and O.EVCISLO = AU.EVCISLO;

-- EN exam window: next course number, own series
select coalesce(max(PROTOKOL), 0) as PROTOKOL
from AKURZYUREDNI AU
where TYPODBER = 'S' and ZO = 1 and DIVIZE = 1 and EVCISLO = 1;

-- EN exam window: class book, course
select APP.*,0 as TYPSYSTEMU,ZACATEK as KURZOD,DATUMZKOUSKY as KURZDO,
       null as HODINTEORIE, null as HODINPRAXE,
       O.ADRESA
from AKURZYUREDNI as APP
inner join VW_SKOLYATECHNOLOGOVE O
on O.TYPODBER = APP.TYPODBER and O.ZO = APP.ZO and
   O.DIVIZE = APP.DIVIZE and O.EVCISLO = APP.EVCISLO
where APP.ZO = 1 and APP.DIVIZE = 1 and APP.EVCISLO = 1 and APP.PROTOKOL = 1;

-- EN exam window: class book, exams
select AP.*, O.C_JMENO
from VW_APROTOKOLYEN as AP
inner join OSOBNI O
on O.IDSVARECE = AP.IDSVARECE
where TYPODBER = :TYPODBER and ZO = :ZO and DIVIZE = :DIVIZE and
EVCISLO = :EVCISLO and CISLOKURZU = :PROTOKOL
order by O.PRIJMENI, AP.IDSVARECE;

-- EN exam dialog: WPS documents for exam kind 4
select * from (
select WPS.*, P.*, P.P_POCETVRSTEV as POCETVRSTEV,
       P.P_POCETHOUSENEK as POCETHOUSENEK
from WPS
left outer join
PROC_GETWPSPARAMS(WPS.WPS) as p
on 1 = 1
where STUPENMECHANIZACE in ('R','C') and BETONARSKA = 0)
where POCETVRSTEV > 0
order by WPS;

-- EN exam dialog: WPS documents for exam kind 5
select * from (
select WPS.*, P.*, P.P_POCETVRSTEV as POCETVRSTEV,
       P.P_POCETHOUSENEK as POCETHOUSENEK
from WPS
left outer join
PROC_GETWPSPARAMS(WPS.WPS) as p
on 1 = 1
where STUPENMECHANIZACE in ('A','P'))
where POCETVRSTEV > 0
order by WPS;

-- EN exam dialog: WPS documents for exam kind 8
select * from (
select WPS.*, P.*, P.P_POCETVRSTEV as POCETVRSTEV,
       P.P_POCETHOUSENEK as POCETHOUSENEK
from WPS
left outer join
PROC_GETWPSPARAMS(WPS.WPS) as p
on 1 = 1
where BETONARSKA = 1)
where POCETVRSTEV > 0
order by WPS;

-- EN exam dialog: BPS documents
select * from (
select BPS.*, BPS.BPS as WPS, P.*, P.P_POCETVRSTEV as POCETVRSTEV,
P.P_POCETHOUSENEK as POCETHOUSENEK,
P.P_ZPUSOBNANASENIPAJKY as ZPUSOBNANASENIPAJKY,
P.P_SMERNANASENIPAJKY as SMERNANASENIPAJKY
from BPS
left outer join
PROC_GETBPSPARAMS(BPS.BPS) as p
on 1 = 1)
where POCETVRSTEV > 0
order by BPS;

-- basic courses: protocols
SELECT APZ.*, 'S' AS TYPODBER,
EXTRACT(YEAR FROM DATUMZKOUSKY) AS C_ROK,
(SELECT COUNT(*) FROM AZAKLADNI
 WHERE ZO = APZ.ZO AND DIVIZE = APZ.DIVIZE AND
       EVCISLO = APZ.EVCISLO AND
       PROTOKOL = APZ.PROTOKOL) AS POCETZKOUSEK
FROM APROTOKOLYZAKLADNI APZ
WHERE ZO = :P_ZO AND DIVIZE = :P_DIVIZE AND EVCISLO = :P_EVCISLO
ORDER BY ZO, DIVIZE, EVCISLO, PROTOKOL;

-- basic courses: exams of a protocol
select A.*,
case when TEORIE = 0 or PRAXE = 0 then 0
     when TEORIE is null or PRAXE is null then null
     else 1 end as C_PROSPEL,
O.C_JMENO, O.DATUMNAR, O.MNAR
from AZAKLADNI A inner join OSOBNI O
on O.IDSVARECE = A.IDSVARECE
where ZO = :ZO and DIVIZE = :DIVIZE and
EVCISLO = :EVCISLO and PROTOKOL = :PROTOKOL
order by ID;

-- basic courses: welders for the consent print
select OSOBNI.* from
(select IDSVARECE from AZAKLADNI A
 where ZO = :ZO and DIVIZE = :DIVIZE and
       EVCISLO = :EVCISLO and PROTOKOL = :PROTOKOL
 group by IDSVARECE) as A
inner join OSOBNI
on OSOBNI.IDSVARECE = A.IDSVARECE;

-- basic courses: exam search
select (A.ZO || '-' || lpad(A.EVCISLO,3,'0') || '/' ||
A.PROTOKOL) AS C_PROTOKOL, O.C_JMENO, O.DATUMNAR, O.MNAR,
P.ZKOUSKA, P.DATUMZKOUSKY,
case when A.TEORIE = 0 or A.PRAXE = 0 then 0
     when A.TEORIE is null or A.PRAXE is null then null
     else 1 end as C_PROSPEL
,Extract(Day from DATUMNAR) || '.' || Extract(Month from DATUMNAR) || '.' || Extract(Year from DATUMNAR) || ', ' || MNAR as C_DATUMNARMNAR
from AZAKLADNI A
inner join OSOBNI O
on O.IDSVARECE = A.IDSVARECE
inner join APROTOKOLYZAKLADNI P
on P.ZO = A.ZO and P.DIVIZE = A.DIVIZE and
   P.EVCISLO = A.EVCISLO and P.PROTOKOL = A.PROTOKOL;

-- basic courses: most frequent predseda
select first 10 PREDSEDA, count(*) as CNT
from APROTOKOLYZAKLADNI
where nullif(PREDSEDA, '') is not null
group by PREDSEDA
order by CNT desc;

-- basic courses: most frequent komise1
select first 10 KOMISE1, count(*) as CNT
from APROTOKOLYZAKLADNI
where nullif(KOMISE1, '') is not null
group by KOMISE1
order by CNT desc;

-- basic courses: most frequent komise2
select first 10 KOMISE2, count(*) as CNT
from APROTOKOLYZAKLADNI
where nullif(KOMISE2, '') is not null
group by KOMISE2
order by CNT desc;

-- basic courses: school of a new protocol
select MISTOZKOUSKY, SPOLCISELNARADA from SKOLY
where ZO = :P_ZO and DIVIZE = :P_DIVIZE and
EVCISLO = :P_EVCISLO;

-- basic courses: next protocol number, shared series
select coalesce(MAX(PROTOKOL), 0) AS PROTOKOL
from APROTOKOLYZAKLADNI AZ
inner join SKOLY S
on S.ZO = AZ.ZO and S.DIVIZE = AZ.DIVIZE and
   S.EVCISLO = AZ.EVCISLO and S.SPOLCISELNARADA = 1;

-- basic courses: next protocol number, own series
select coalesce(MAX(PROTOKOL), 0) AS PROTOKOL
from APROTOKOLYZAKLADNI AZ
where ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO;

-- basic courses: presets of a designation
select ZKOUSKA, NAZEV, HODINTEORIE, HODINPRAXE
from TEXTPROTOKOLYZAKLADNI
where ZKOUSKA = :P_ZKOUSKA
union
select * from
(select first 1 ZKOUSKA, NAZEV, HODINTEORIE, HODINPRAXE
 from APROTOKOLYZAKLADNI
 where not exists(select * from TEXTPROTOKOLYZAKLADNI
                  where ZKOUSKA = :P_ZKOUSKA) and
       ZKOUSKA = :P_ZKOUSKA
 order by DATUMZKOUSKY desc);

-- basic courses: class book, protocol
select APP.*,0 as TYPSYSTEMU,ZACATEK as KURZOD,KONEC as KURZDO,
       O.ADRESA, 'S' as TYPODBER
from APROTOKOLYZAKLADNI as APP
inner join SKOLY O
on O.ZO = APP.ZO and O.DIVIZE = APP.DIVIZE and O.EVCISLO = APP.EVCISLO
where APP.ZO = 1 and APP.DIVIZE = 1 and APP.EVCISLO = 1 and APP.PROTOKOL = 1;

-- basic courses: class book, exams
select AP.*, O.C_JMENO,
'Základní kurz' as ZKOUSKA
from AZAKLADNI as AP
inner join OSOBNI O
on O.IDSVARECE = AP.IDSVARECE
where ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO and      PROTOKOL = :PROTOKOL
order by O.PRIJMENI, AP.IDSVARECE;

-- WPS and BPS list: WPS documents
select WPS.*,P.*,
case WPS_TYP when 'p' then 'p' when 'q' then '' else null end || 'WPS' as C_WPS_TYP,
TLOUSTKA || coalesce('/' || TLOUSTKA2,'') as C_TLOUSTKA,
iif(TVARSPOJE is null,0,1) as C_TVARSPOJE,
iif(POSTUPSVAROVANI is null,0,1) as C_POSTUPSVAROVANI,
P_METODA1 || coalesce('/' || P_METODA2, '') as C_METODA,
ZAKLMAT1 || coalesce('/' || ZAKLMAT2, '') as C_ZAKLMAT,
P_PRIDMAT1 || coalesce('/' || P_PRIDMAT2, '') as C_PRIDMAT
from WPS
left outer join
PROC_GETWPSPARAMS(WPS.WPS) as P
on 1 = 1
 order by WPS.WPS;

-- WPS and BPS list: temporary number of a copied WPS
select '$#' || (coalesce(max(cast(substring(WPS from 3) as integer)),1) + 1) from WPS where WPS similar to '$#[[:DIGIT:]]+';

-- WPS and BPS list: BPS documents
select BPS.*,P.*,
case BPS_TYP when 'p' then 'p' when 'q' then '' else null end || 'BPS' as C_WPS_TYP,
TLOUSTKA || coalesce('/' || TLOUSTKA2,'') as C_TLOUSTKA,
iif(TVARSPOJE is null,0,1) as C_TVARSPOJE,
iif(POSTUPSVAROVANI is null,0,1) as C_POSTUPSVAROVANI,
P_METODA1 || coalesce('/' || P_METODA2, '') as C_METODA,
ZAKLMAT1 || coalesce('/' || ZAKLMAT2, '') as C_ZAKLMAT,
P_PRIDMAT1 || coalesce('/' || P_PRIDMAT2, '') as C_PRIDMAT
from BPS
left outer join
PROC_GETBPSPARAMS(BPS.BPS) as P
on 1 = 1
 order by BPS.BPS;

-- WPS and BPS list: temporary number of a copied BPS
select '$#' || (coalesce(max(cast(substring(BPS from 3) as integer)),1) + 1) from BPS where BPS similar to '$#[[:DIGIT:]]+';

-- WPS wizard: layers
select WPSVRSTVY.*,
       HOUSENKAOD || ' - ' || HOUSENKADO as C_HOUSENKA,
       METODA || coalesce('-' || PRENOS_KOVU_OBLOUK,'') as C_METODA,
       coalesce(PRIDMAT_SKUPINA || '-','') || PRIDMAT as C_PRIDMAT
from WPSVRSTVY where WPS = :WPS order by VRSTVA;

-- WPS wizard: base materials, mechanised welding
select * from ZAKLMAT_POPIS ZP
where exists(select * from ZAKLMAT ZM
where ZAKLMAT = ZP.ZAKLMAT and CISLOEN in (1418,14732));

-- WPS wizard: base materials, manual welding
select * from ZAKLMAT_POPIS ZP
where exists(select * from ZAKLMAT ZM
where ZAKLMAT = ZP.ZAKLMAT and not CISLOEN in (1418,14732,13133,13585,13067));

-- WPS wizard: manufacturer of the latest WPS
select first 1 VYROBCE from WPS where VYROBCE is not null order by ZAPSALDNE desc;

-- BPS wizard: layers
select BPSVRSTVY.*,
       HOUSENKAOD || ' - ' || HOUSENKADO as C_HOUSENKA
from BPSVRSTVY where BPS = :BPS order by VRSTVA;

-- BPS wizard: base materials
select * from ZAKLMAT_POPIS ZP
where exists(select * from ZAKLMAT ZM
where ZAKLMAT = ZP.ZAKLMAT and CISLOEN = 13133);

-- BPS wizard: processes
select * from METODY_POPIS MP
where exists(select * from METODY ZM
where METODA = MP.METODA and CISLOEN = 13133);

-- BPS wizard: manufacturer of the latest BPS
select first 1 VYROBCE from BPS where VYROBCE is not null order by ZAPSALDNE desc;

-- railway exam window: courses with their exam count
select AKURZYTNZ.*,
extract(YEAR FROM DATUMZKOUSKY) as C_ROK,
(select count(*) FROM APROTOKOLYTNZ
where ZO = AKURZYTNZ.ZO and DIVIZE = AKURZYTNZ.DIVIZE and
EVCISLO = AKURZYTNZ.EVCISLO and CISLOKURZU = AKURZYTNZ.PROTOKOL) as POCETZKOUSEK
from AKURZYTNZ
where TYPODBER = :P_TYPODBER and ZO = :P_ZO AND DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO
order by PROTOKOL;

-- railway exam window: exams of a course
select OSV.*,
case when OSV.PRAXE = 1 and OSV.TEORIE = 1 then 1
     when OSV.PRAXE = 0 or OSV.TEORIE = 0 then 0
     else null end AS C_PROSPEL,
O.DATUMNAR, O.DATUMNAR1, O.MNAR, O.STAT,
O.PRIJMENI, O.JMENO, O.C_JMENO, O.C_PRUKAZ,
iif(O.FOTO is null or DateDiff(DAY from O.DATUMFOTO to current_date)>=3460,0,1) as C_FOTO,
PV.PRUKAZ1 || '-' || PV.PRUKAZ2 || coalesce('-' || PV.PRUKAZ3,'') as C_VYDATPRUKAZCISLO
from APROTOKOLYTNZ OSV inner join OSOBNI O
on O.IDSVARECE = OSV.IDSVARECE
left outer join PRUKAZY_VYDAT PV
on O.PRUKAZ1 is null and OSV.VYDATPRUKAZ = 1 and PV.IDSVARECE = OSV.IDSVARECE
where TYPODBER = :TYPODBER and ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO and CISLOKURZU = :PROTOKOL
and CISLOEN = 50715
order by PROTOKOL;

-- railway exam window: welders for the consent print
select OSOBNI.* from
(select IDSVARECE from
 APROTOKOLYTNZ
where TYPODBER = :TYPODBER and ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO and CISLOKURZU = :PROTOKOL
and CISLOEN = 50715
 group by IDSVARECE)as A
inner join OSOBNI
on OSOBNI.IDSVARECE = A.IDSVARECE;

-- railway exam window: certificate records of the welder
select * from DTNZ
where IDSVARECE = :IDSVARECE
order by DATUMPLATNOSTI desc;

-- BOOLEAN is a reserved word in Firebird 3: the domain is written "BOOLEAN"
-- railway exam window: exam search
select (A.ZO || '-' || lpad(A.EVCISLO,3,'0') || '/' ||
A.PROTOKOL) AS C_PROTOKOL, O.C_JMENO, O.DATUMNAR, O.MNAR,
A.ZKOUSKA, A.DATUMZKOUSKY,
cast(case when A.TEORIE = 1 and A.PRAXE  = 1 then 1
     when A.TEORIE is null or A.PRAXE is null then null
     else 0 end as type of "BOOLEAN") as C_PROSPEL
,Extract(Day from DATUMNAR) || '.' || Extract(Month from DATUMNAR) || '.' || Extract(Year from DATUMNAR) || ', ' || MNAR as C_DATUMNARMNAR
from APROTOKOLYTNZ A
inner join OSOBNI O
on O.IDSVARECE = A.IDSVARECE;

-- railway exam window: class book, course
select APP.*,0 as TYPSYSTEMU,ZACATEK as KURZOD,DATUMZKOUSKY as KURZDO,
       null as HODINTEORIE, null as HODINPRAXE,
       O.ADRESA
from AKURZYTNZ as APP
inner join VW_SKOLYATECHNOLOGOVE O
on O.TYPODBER = APP.TYPODBER and O.ZO = APP.ZO and
   O.DIVIZE = APP.DIVIZE and O.EVCISLO = APP.EVCISLO
where APP.ZO = 1 and APP.DIVIZE = 1 and APP.EVCISLO = 1 and APP.PROTOKOL = 1;

-- railway exam window: class book, exams
select AP.*, O.C_JMENO
from APROTOKOLYTNZ as AP
inner join OSOBNI O
on O.IDSVARECE = AP.IDSVARECE
where TYPODBER = :TYPODBER and ZO = :ZO and DIVIZE = :DIVIZE and
EVCISLO = :EVCISLO and CISLOKURZU = :PROTOKOL
order by O.PRIJMENI, AP.IDSVARECE;

-- railway course dialog: next course number, series shared by schools
select coalesce(max(PROTOKOL), 0) as PROTOKOL
from AKURZYTNZ AU
inner join
(select 'S' as TYPODBER, ZO, DIVIZE, EVCISLO
 from SKOLY
 where SPOLCISELNARADA = 1) as O
on O.TYPODBER = AU.TYPODBER and O.ZO = AU.ZO and
   O.DIVIZE = AU.DIVIZE and O.EVCISLO = AU.EVCISLO;

-- railway course dialog: next course number, own series
select coalesce(max(PROTOKOL), 0) as PROTOKOL
from AKURZYTNZ AU
where TYPODBER = 'T' and ZO = 1 and DIVIZE = 1 and EVCISLO = 1;

-- TPG 927 04 exam window: class book, course
select APP.*, ZACATEK as KURZOD, KONEC as KURZDO,
       S.ADRESA, 'S' as TYPODBER, S.ZO, S.DIVIZE, S.EVCISLO, APP.CISLOKURZU as PROTOKOL
from APROTOKOLYTPG927 as APP
inner join SKOLY S
on S.ATBPLASTY = APP.ATB
where APP.ATB = :ATB and APP.CISLOKURZU = :CISLOKURZU;

-- TPG 927 04 exam window: courses
select APT.*, extract(YEAR from DATUMZKOUSKY) as C_ROK,
(select count(*) from ATPG927 A
 where A.ATB = APT.ATB and A.CISLOKURZU = APT.CISLOKURZU) as POCETZKOUSEK
from APROTOKOLYTPG927 APT
where ATB = :P_ATB
order by CISLOKURZU;

-- TPG 927 04 exam window: exams of a course
select A.*,
case when A.TEORIE_PISEMNA=0 or A.TEORIE_USTNI=0 or A.PRAXE=0 then 0
     when A.TEORIE_PISEMNA + A.TEORIE_USTNI + A.PRAXE is null then null
     else 1 end as C_PROSPEL,
O.C_JMENO, O.DATUMNAR, O.MNAR
from ATPG927 A inner join OSOBNI O
on O.IDSVARECE = A.IDSVARECE
where ATB = :ATB and CISLOKURZU = :CISLOKURZU
order by ID;

-- TPG 927 04 exam window: exam search
select * from (select (A.ATB || '/' || A.CISLOKURZU) as C_PROTOKOL, A.ZKOUSKA,
case when A.TEORIE_PISEMNA=0 or A.TEORIE_USTNI=0 or A.PRAXE=0 then 0
     when A.TEORIE_PISEMNA + A.TEORIE_USTNI + A.PRAXE is null then null
     else 1 end as C_PROSPEL,
O.C_JMENO, O.DATUMNAR, O.DATUMNAR1, O.PRIJMENI, O.MNAR, P.DATUMZKOUSKY,
extract(Day from O.DATUMNAR) || '.' || extract(Month from O.DATUMNAR) || '.' || extract(Year from O.DATUMNAR) || ', ' || O.MNAR as C_DATUMNARMNAR
from ATPG927 A
inner join OSOBNI O on O.IDSVARECE = A.IDSVARECE
inner join APROTOKOLYTPG927 P on P.ATB = A.ATB and P.CISLOKURZU = A.CISLOKURZU) R where PRIJMENI = :P_PRIJMENI;

-- TPG 927 04 exam window: welders for the consent print
select OSOBNI.* from
(select IDSVARECE from ATPG927 A
 where A.ATB = :ATB and A.CISLOKURZU = :CISLOKURZU
 group by IDSVARECE) as A
inner join OSOBNI
on OSOBNI.IDSVARECE = A.IDSVARECE;

-- TPG 927 04 exam window: the welder's certificate records
select DTPG927.*, dateadd(2 year to DATUMZKOUSKY) as C_PLATNOST
from DTPG927
where IDSVARECE = :IDSVARECE
order by C_PLATNOST desc;

-- TPG 927 04 exam window: exam number already used
select count(*) from ATPG927 where ATB = :P_ATB and CISLOZKOUSKY = :P_VALUE;

-- TPG 927 04 course dialog: school of a new course
select MISTOZKOUSKY from SKOLY where ATBPLASTY = :P_ATB;

-- TPG 927 04 course dialog: next course number
select coalesce(max(CISLOKURZU),0) from APROTOKOLYTPG927 where ATB = :P_ATB;

-- TPG 927 04 course dialog: course number already used
select count(*) from APROTOKOLYTPG927 where ATB = :P_ATB and CISLOKURZU = :P_VALUE;

-- TPG 927 04 series: locking the school of the ATB
select ZO from SKOLY where ATBPLASTY = :P_ATB with lock;

-- TPG 927 04 exam window: class book, exams
select AP.*, O.C_JMENO
from ATPG927 as AP
inner join OSOBNI O
on O.IDSVARECE = AP.IDSVARECE
where ATB = :ATB and CISLOKURZU = :CISLOKURZU
order by O.PRIJMENI, AP.IDSVARECE;

-- TPG 927 04 course dialog: most frequent zkousejici
select first 10 ZKOUSEJICI, count(*) as CNT
from APROTOKOLYTPG927
where nullif(ZKOUSEJICI, '') is not null
group by ZKOUSEJICI
order by CNT desc;

-- TPG 927 04 course dialog: most frequent technolog
select first 5 TECHNOLOG, count(*) as CNT
from APROTOKOLYTPG927
where nullif(TECHNOLOG, '') is not null
group by TECHNOLOG
order by CNT desc;

-- TPG 927 04 course dialog: most frequent instruktor
select first 5 INSTRUKTOR, count(*) as CNT
from APROTOKOLYTPG927
where nullif(INSTRUKTOR, '') is not null
group by INSTRUKTOR
order by CNT desc;

-- setup library: database version
select MAJORVERSION, MINORVERSION, RELEASEVERSION from POPISDB;

-- setup library: client setup digest
update POPISDB set CLIENTSETUPHASH = lower('0123456789abcdef0123456789abcdef01234567');

-- setup library: new database version
update POPISDB set MAJORVERSION = 4, MINORVERSION = 4, RELEASEVERSION = 0;

-- setup library: emptying the local users of a copied database
delete from USERS;

-- setup library: foreign-key order of the tables
select Trim(RELC1.RDB$RELATION_NAME)||'='||Trim(RELC2.RDB$RELATION_NAME) as C_RELFROMTO from RDB$REF_CONSTRAINTS REFC, RDB$RELATION_CONSTRAINTS RELC1,RDB$RELATION_CONSTRAINTS RELC2 where RELC1.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' and REFC.RDB$CONST_NAME_UQ = RELC2.RDB$CONSTRAINT_NAME and REFC.RDB$CONSTRAINT_NAME = RELC1.RDB$CONSTRAINT_NAME and (RELC2.RDB$CONSTRAINT_TYPE = 'UNIQUE' or  RELC2.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY')group by C_RELFROMTO order by C_RELFROMTO;

-- setup library: role memberships
select Trim(RDB$USER) as C_USER,Trim(RDB$RELATION_NAME) as C_ROLE,
RDB$USER_TYPE,RDB$OBJECT_TYPE
from RDB$USER_PRIVILEGES
where RDB$OBJECT_TYPE=13 and RDB$PRIVILEGE='M';

-- setup library: database character set
select RDB$CHARACTER_SET_NAME from RDB$DATABASE;

-- setup library: triggers
select Trim(RDB$TRIGGER_NAME) from RDB$TRIGGERS where RDB$RELATION_NAME is not null and coalesce(RDB$SYSTEM_FLAG,0)=0;

-- setup library: primary key index
select RDB$INDEX_NAME from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME = 'OSOBNI' and upper(RDB$CONSTRAINT_TYPE) = 'PRIMARY KEY';

-- setup library: primary key columns
select RDB$FIELD_NAME from RDB$INDEX_SEGMENTS where RDB$INDEX_NAME ='PK_OSOBNI';

-- setup library: writeable columns
select RF.RDB$FIELD_NAME as FIELD_NAME from RDB$RELATION_FIELDS RF inner join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE and F.RDB$COMPUTED_SOURCE is null where RF.RDB$RELATION_NAME = 'OSOBNI';

-- client files: reading
select JMENO_SOUBORU, HASH, SOUBOR, PRIZNAK from KLIENT_SOUBORY;

-- client files: inserting
insert into KLIENT_SOUBORY(JMENO_SOUBORU, HASH, SOUBOR, PRIZNAK) values(?,?,?,?);

-- client files: updating
update KLIENT_SOUBORY set JMENO_SOUBORU = ?, HASH = ?, SOUBOR = ?, PRIZNAK = ? where JMENO_SOUBORU = ?;

-- client files: update or insert
update or insert into KLIENT_SOUBORY(JMENO_SOUBORU, HASH, SOUBOR, PRIZNAK) values(?,?,?,?) matching(JMENO_SOUBORU);

-- number series: whether an EN exam number is used in a shared series
select count(*) from
(
select TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL from APROTOKOLYEN287
union
select TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL from APROTOKOLYEN13067
) as P
inner join
SKOLY O
on O.ZO = P.ZO and O.DIVIZE = P.DIVIZE and O.EVCISLO = P.EVCISLO
where TYPODBER = :P_TYPODBER and P.PROTOKOL = :P_PROTOKOL;

-- number series: last EN course number of a series shared by schools
select coalesce(max(P.PROTOKOL), 0)
from AKURZYUREDNI P
inner join
SKOLY C
on C.ZO = P.ZO and C.DIVIZE = P.DIVIZE and C.EVCISLO = P.EVCISLO and C.SPOLCISELNARADA = 1
where P.TYPODBER = :P_TYPODBER and P.PROTOKOL = :P_PROTOKOL;

-- number series: whether an EN course number is used in the own series
select count(*)
from AKURZYUREDNI P
where TYPODBER = :P_TYPODBER and ZO = :P_ZO and DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO and P.PROTOKOL = :P_PROTOKOL;

-- EN course header: the customer's address
select cast(ADRESA as Varchar(1000)) from TECHNOLOGOVE where ZO = :P_ZO and DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO;

-- EN exam window: courses with the exams of the window's table
select AKURZYUREDNI.*,
extract(YEAR FROM DATUMZKOUSKY) as C_ROK,
(select count(*) FROM APROTOKOLYEN13067
where TYPODBER = AKURZYUREDNI.TYPODBER and ZO = AKURZYUREDNI.ZO and DIVIZE = AKURZYUREDNI.DIVIZE and
EVCISLO = AKURZYUREDNI.EVCISLO and CISLOKURZU = AKURZYUREDNI.PROTOKOL) as POCETZKOUSEK
from AKURZYUREDNI
where TYPODBER = :P_TYPODBER and ZO = :P_ZO AND DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO
order by PROTOKOL;

-- EN exam window: the exams of a course (ISO 17660)
select OSV.*,
OSV.DRUH || '-' || OSV.DRUHSPOJE as C_DRUHSPOJE,
case when OSV.PRAXE = 1 and OSV.TEORIE = 1 then 1
     when OSV.PRAXE = 0 or OSV.TEORIE = 0 then 0
     else null end AS C_PROSPEL,
O.DATUMNAR, O.DATUMNAR1, O.MNAR, O.STAT,
O.PRIJMENI, O.JMENO, O.C_JMENO, O.C_PRUKAZ,
iif(O.FOTO is null or DateDiff(DAY from O.DATUMFOTO to current_date)>=3460,0,1) as C_FOTO,
PV.PRUKAZ1 || '-' || PV.PRUKAZ2 || coalesce('-' || PV.PRUKAZ3,'') as C_VYDATPRUKAZCISLO
from APROTOKOLYEN17660 OSV inner join OSOBNI O
on O.IDSVARECE = OSV.IDSVARECE
left outer join PRUKAZY_VYDAT PV
on O.PRUKAZ1 is null and OSV.VYDATPRUKAZ = 1 and PV.IDSVARECE = OSV.IDSVARECE
where OSV.TYPODBER = :TYPODBER and OSV.ZO = :ZO and OSV.DIVIZE = :DIVIZE and OSV.EVCISLO = :EVCISLO and OSV.CISLOKURZU = :PROTOKOL
order by OSV.PROTOKOL;

-- EN exam window: welders of the course's consent, all EN tables
select OSOBNI.* from
(select OSV.IDSVARECE from VW_APROTOKOLYEN OSV
where OSV.TYPODBER = :TYPODBER and OSV.ZO = :ZO and OSV.DIVIZE = :DIVIZE and OSV.EVCISLO = :EVCISLO and OSV.CISLOKURZU = :PROTOKOL
 group by OSV.IDSVARECE) as A
inner join OSOBNI
on OSOBNI.IDSVARECE = A.IDSVARECE;

-- EN exam window: the welder's EN certificate records
select * from DEN
where IDSVARECE = :IDSVARECE
order by C_DATUMPLATNOSTI desc;

-- EN exam window: the stamp given with an exam
insert into RAZIDLA
(IDSVARECE, RAZIDLO, DATUMVYDANI)
values
(:P_IDSVARECE, :P_RAZIDLO, CURRENT_DATE);
