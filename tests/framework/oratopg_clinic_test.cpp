// A clinic's appointments and invoices, written as a user migrating the system writes them:
// cursors with parameters, a REF CURSOR returned, string building and parsing, a sequence,
// RAISE_APPLICATION_ERROR and SQLERRM. Translated with the tables known, loaded into PostgreSQL
// and called with edge data, each call gives Oracle's documented result; the routines built on
// collections, dynamic SQL over a built text and FORALL ... SAVE
// EXCEPTIONS are reported or refused.

#include "OraToPGProgramFixture.h"

namespace {

const char *const kClinicTables = "CREATE TABLE cl_patients (\n"
                                  "  patient_id   NUMBER(8) PRIMARY KEY,\n"
                                  "  full_name    VARCHAR2(60) NOT NULL,\n"
                                  "  birth_date   DATE,\n"
                                  "  phone        VARCHAR2(20),\n"
                                  "  insurer_code CHAR(4)\n"
                                  ");\n"
                                  "CREATE TABLE cl_doctors (\n"
                                  "  doctor_id  NUMBER(6) PRIMARY KEY,\n"
                                  "  name       VARCHAR2(60),\n"
                                  "  specialty  VARCHAR2(30),\n"
                                  "  hourly_fee NUMBER(8,2)\n"
                                  ");\n"
                                  "CREATE TABLE cl_appointments (\n"
                                  "  appt_id    NUMBER(10) PRIMARY KEY,\n"
                                  "  patient_id NUMBER(8),\n"
                                  "  doctor_id  NUMBER(6),\n"
                                  "  starts_at  DATE,\n"
                                  "  minutes    NUMBER(4),\n"
                                  "  status     VARCHAR2(10),\n"
                                  "  notes      VARCHAR2(200)\n"
                                  ");\n"
                                  "CREATE TABLE cl_invoices (\n"
                                  "  invoice_id NUMBER(10) PRIMARY KEY,\n"
                                  "  patient_id NUMBER(8),\n"
                                  "  issued_on  DATE,\n"
                                  "  total      NUMBER(10,2),\n"
                                  "  vat        NUMBER(10,2),\n"
                                  "  code       VARCHAR2(20)\n"
                                  ");\n"
                                  "CREATE TABLE cl_invoice_lines (\n"
                                  "  invoice_id NUMBER(10),\n"
                                  "  line_no    NUMBER(3),\n"
                                  "  descr      VARCHAR2(80),\n"
                                  "  qty        NUMBER(6,2),\n"
                                  "  unit_price NUMBER(10,2)\n"
                                  ");\n"
                                  "CREATE TABLE cl_log (\n"
                                  "  msg VARCHAR2(400)\n"
                                  ");\n";

const char *const kClinicRoutines =
    "CREATE OR REPLACE PROCEDURE cl_book(p_patient NUMBER, p_doctor NUMBER, p_start DATE,\n"
    "                                    p_minutes NUMBER, p_appt OUT NUMBER) IS\n"
    "  CURSOR c_clash(cp_doctor NUMBER, cp_from DATE, cp_to DATE) IS\n"
    "    SELECT appt_id FROM cl_appointments\n"
    "     WHERE doctor_id = cp_doctor AND status <> 'cancelled'\n"
    "       AND starts_at < cp_to AND starts_at + minutes / 1440 > cp_from;\n"
    "  v_clash NUMBER;\n"
    "BEGIN\n"
    "  IF p_minutes NOT BETWEEN 10 AND 120 THEN\n"
    "    RAISE_APPLICATION_ERROR(-20011, 'Durata invalida: ' || p_minutes);\n"
    "  END IF;\n"
    "  OPEN c_clash(p_doctor, p_start, p_start + p_minutes / 1440);\n"
    "  FETCH c_clash INTO v_clash;\n"
    "  IF c_clash%FOUND THEN\n"
    "    CLOSE c_clash;\n"
    "    RAISE_APPLICATION_ERROR(-20010, 'Ocupat de programarea ' || v_clash);\n"
    "  END IF;\n"
    "  CLOSE c_clash;\n"
    "  SELECT NVL(MAX(appt_id), 0) + 1 INTO p_appt FROM cl_appointments;\n"
    "  INSERT INTO cl_appointments (appt_id, patient_id, doctor_id, starts_at, minutes, status)\n"
    "  VALUES (p_appt, p_patient, p_doctor, p_start, p_minutes, 'booked');\n"
    "END;\n"
    "/\n"
    "CREATE OR REPLACE FUNCTION cl_age(p_birth DATE, p_at DATE) RETURN NUMBER IS\n"
    "BEGIN\n"
    "  RETURN TRUNC(MONTHS_BETWEEN(p_at, p_birth) / 12);\n"
    "END;\n"
    "/\n"
    "CREATE OR REPLACE FUNCTION cl_appt_end(p_appt_id NUMBER) RETURN VARCHAR2 IS\n"
    "  v_start DATE;\n"
    "  v_min   NUMBER;\n"
    "BEGIN\n"
    "  SELECT starts_at, minutes INTO v_start, v_min FROM cl_appointments WHERE appt_id = "
    "p_appt_id;\n"
    "  RETURN TO_CHAR(v_start + v_min / 1440, 'HH24:MI');\n"
    "EXCEPTION\n"
    "  WHEN NO_DATA_FOUND THEN\n"
    "    RETURN 'n/a';\n"
    "END;\n"
    "/\n"
    "CREATE OR REPLACE FUNCTION cl_initials(p_name VARCHAR2) RETURN VARCHAR2 IS\n"
    "  v_rest  VARCHAR2(200) := TRIM(p_name);\n"
    "  v_out   VARCHAR2(20);\n"
    "  v_pos   PLS_INTEGER;\n"
    "BEGIN\n"
    "  WHILE v_rest IS NOT NULL LOOP\n"
    "    v_out := v_out || UPPER(SUBSTR(v_rest, 1, 1)) || '.';\n"
    "    v_pos := INSTR(v_rest, ' ');\n"
    "    EXIT WHEN v_pos = 0;\n"
    "    v_rest := LTRIM(SUBSTR(v_rest, v_pos + 1));\n"
    "  END LOOP;\n"
    "  RETURN v_out;\n"
    "END;\n"
    "/\n"
    "CREATE OR REPLACE FUNCTION cl_format_phone(p_phone VARCHAR2) RETURN VARCHAR2 IS\n"
    "  v_digits VARCHAR2(20);\n"
    "BEGIN\n"
    "  v_digits := REGEXP_REPLACE(p_phone, '[^0-9]');\n"
    "  IF v_digits IS NULL THEN\n"
    "    RETURN '-';\n"
    "  ELSIF LENGTH(v_digits) = 10 THEN\n"
    "    RETURN SUBSTR(v_digits, 1, 4) || ' ' || SUBSTR(v_digits, 5, 3) || ' ' || SUBSTR(v_digits, "
    "8);\n"
    "  ELSE\n"
    "    RETURN '+' || v_digits;\n"
    "  END IF;\n"
    "END;\n"
    "/\n"
    "CREATE OR REPLACE FUNCTION cl_doctor_load(p_doctor NUMBER, p_day DATE) RETURN NUMBER IS\n"
    "  v_total NUMBER;\n"
    "BEGIN\n"
    "  SELECT NVL(SUM(minutes), 0) INTO v_total\n"
    "    FROM cl_appointments\n"
    "   WHERE doctor_id = p_doctor\n"
    "     AND TRUNC(starts_at) = TRUNC(p_day)\n"
    "     AND status <> 'cancelled';\n"
    "  RETURN v_total;\n"
    "END;\n"
    "/\n"
    "CREATE OR REPLACE FUNCTION cl_invoice_total(p_invoice NUMBER) RETURN NUMBER IS\n"
    "  v_total NUMBER(10,2);\n"
    "BEGIN\n"
    "  SELECT SUM(ROUND(qty * unit_price, 2)) INTO v_total FROM cl_invoice_lines WHERE invoice_id "
    "= p_invoice;\n"
    "  RETURN NVL(v_total, 0);\n"
    "END;\n"
    "/\n"
    "CREATE OR REPLACE PROCEDURE cl_make_invoice(p_patient NUMBER, p_from DATE, p_to DATE,\n"
    "                                            p_invoice OUT NUMBER) IS\n"
    "  CURSOR c_visits(cp_patient NUMBER) IS\n"
    "    SELECT a.appt_id, a.minutes, d.name, d.hourly_fee\n"
    "      FROM cl_appointments a JOIN cl_doctors d ON d.doctor_id = a.doctor_id\n"
    "     WHERE a.patient_id = cp_patient AND a.status = 'done'\n"
    "       AND a.starts_at >= p_from AND a.starts_at < p_to + 1\n"
    "     ORDER BY a.starts_at;\n"
    "  v_line  NUMBER(3) := 0;\n"
    "  v_total NUMBER(10,2);\n"
    "BEGIN\n"
    "  SELECT cl_invoice_seq.NEXTVAL INTO p_invoice FROM dual;\n"
    "  INSERT INTO cl_invoices (invoice_id, patient_id, issued_on, code)\n"
    "  VALUES (p_invoice, p_patient, TRUNC(SYSDATE),\n"
    "          'INV-' || TO_CHAR(SYSDATE, 'YYYY') || '-' || LPAD(p_invoice, 6, '0'));\n"
    "  FOR r IN c_visits(p_patient) LOOP\n"
    "    v_line := v_line + 1;\n"
    "    INSERT INTO cl_invoice_lines VALUES (p_invoice, v_line, 'Consult ' || r.name || ' #' || "
    "r.appt_id,\n"
    "                                         r.minutes / 60, r.hourly_fee);\n"
    "  END LOOP;\n"
    "  IF v_line = 0 THEN\n"
    "    RAISE_APPLICATION_ERROR(-20020, 'Nicio vizita pentru pacientul ' || p_patient);\n"
    "  END IF;\n"
    "  v_total := cl_invoice_total(p_invoice);\n"
    "  UPDATE cl_invoices SET total = v_total, vat = ROUND(v_total * 0.19, 2) WHERE invoice_id = "
    "p_invoice;\n"
    "END;\n"
    "/\n"
    "CREATE OR REPLACE FUNCTION cl_list_slots(p_doctor NUMBER, p_day DATE) RETURN VARCHAR2 IS\n"
    "  CURSOR c_day(cp_doctor NUMBER, cp_day DATE) IS\n"
    "    SELECT starts_at, minutes FROM cl_appointments\n"
    "     WHERE doctor_id = cp_doctor AND TRUNC(starts_at) = cp_day AND status <> 'cancelled'\n"
    "     ORDER BY starts_at;\n"
    "  v_out VARCHAR2(4000);\n"
    "BEGIN\n"
    "  FOR r IN c_day(p_doctor, TRUNC(p_day)) LOOP\n"
    "    v_out := v_out || TO_CHAR(r.starts_at, 'HH24:MI') || '-' ||\n"
    "             TO_CHAR(r.starts_at + r.minutes / 1440, 'HH24:MI') || '; ';\n"
    "  END LOOP;\n"
    "  RETURN RTRIM(v_out, '; ');\n"
    "END;\n"
    "/\n"
    "CREATE OR REPLACE FUNCTION cl_open_schedule(p_doctor NUMBER) RETURN SYS_REFCURSOR IS\n"
    "  v_cur SYS_REFCURSOR;\n"
    "BEGIN\n"
    "  OPEN v_cur FOR\n"
    "    SELECT appt_id, TO_CHAR(starts_at, 'DD.MM.YYYY HH24:MI') AS at_text, minutes\n"
    "      FROM cl_appointments WHERE doctor_id = p_doctor ORDER BY starts_at;\n"
    "  RETURN v_cur;\n"
    "END;\n"
    "/\n"
    "CREATE OR REPLACE PROCEDURE cl_cancel_list(p_ids VARCHAR2, p_count OUT NUMBER) IS\n"
    "  v_rest VARCHAR2(4000) := p_ids || ',';\n"
    "  v_pos  NUMBER;\n"
    "  v_id   VARCHAR2(20);\n"
    "BEGIN\n"
    "  p_count := 0;\n"
    "  LOOP\n"
    "    v_pos := INSTR(v_rest, ',');\n"
    "    EXIT WHEN v_pos = 0 OR v_pos IS NULL;\n"
    "    v_id := TRIM(SUBSTR(v_rest, 1, v_pos - 1));\n"
    "    v_rest := SUBSTR(v_rest, v_pos + 1);\n"
    "    IF v_id IS NOT NULL THEN\n"
    "      UPDATE cl_appointments SET status = 'cancelled' WHERE appt_id = TO_NUMBER(v_id) AND "
    "status = 'booked';\n"
    "      p_count := p_count + SQL%ROWCOUNT;\n"
    "    END IF;\n"
    "  END LOOP;\n"
    "END;\n"
    "/\n"
    "CREATE OR REPLACE FUNCTION cl_safe_ratio(p_a NUMBER, p_b NUMBER) RETURN VARCHAR2 IS\n"
    "BEGIN\n"
    "  RETURN TO_CHAR(ROUND(p_a / p_b, 3));\n"
    "EXCEPTION\n"
    "  WHEN ZERO_DIVIDE THEN\n"
    "    RETURN SQLERRM;\n"
    "END;\n"
    "/\n"
    "CREATE OR REPLACE FUNCTION cl_patient_label(p_patient NUMBER) RETURN VARCHAR2 IS\n"
    "  v_name cl_patients.full_name%TYPE;\n"
    "  v_ins  cl_patients.insurer_code%TYPE;\n"
    "  v_born cl_patients.birth_date%TYPE;\n"
    "BEGIN\n"
    "  SELECT full_name, insurer_code, birth_date INTO v_name, v_ins, v_born\n"
    "    FROM cl_patients WHERE patient_id = p_patient;\n"
    "  RETURN INITCAP(v_name) || ' [' || v_ins || '] ' ||\n"
    "         NVL(TO_CHAR(cl_age(v_born, TO_DATE('2024-02-28', 'YYYY-MM-DD'))), '?');\n"
    "END;\n"
    "/\n"
    "CREATE OR REPLACE FUNCTION cl_visit_summary(p_patient NUMBER) RETURN VARCHAR2 IS\n"
    "  v_out VARCHAR2(1000);\n"
    "BEGIN\n"
    "  SELECT LISTAGG(TO_CHAR(starts_at, 'DD.MM') || ' ' || UPPER(SUBSTR(status, 1, 1)), ', ')\n"
    "           WITHIN GROUP (ORDER BY starts_at)\n"
    "    INTO v_out\n"
    "    FROM cl_appointments WHERE patient_id = p_patient;\n"
    "  RETURN NVL(v_out, 'fara vizite');\n"
    "END;\n"
    "/\n"
    "\n";

struct TClinicCall
{
    const char *Call;
    // The first value, as Oracle prints a number; "<error: " and a part of the message.
    const char *Expected;
};

// The data below: patient 1 born on 28 Feb 1990, 2 on 29 Feb 2000 (no phone, no insurer), 3
// with a foreign number and no birth date; appointments 100 and 101 done on 5 March, 102
// cancelled, 103 booked late at night, 104 done on a leap day.
const TClinicCall kClinicCalls[] = {
    // MONTHS_BETWEEN: the same day, or two months' last days, is a whole number of months.
    {"SELECT KXQ_RESULT FROM cl_age(NULL, '1990-02-28', '2024-02-28')", "34"},
    {"SELECT KXQ_RESULT FROM cl_age(NULL, '2000-02-29', '2024-02-28')", "23"},
    {"SELECT KXQ_RESULT FROM cl_age(NULL, '2000-02-29', '2023-02-28')", "23"},
    {"SELECT KXQ_RESULT FROM cl_age(NULL, '2024-02-28', '2000-02-29')", "-23"},
    {"SELECT KXQ_RESULT FROM cl_age(NULL, NULL, '2023-02-28')", "<null>"},
    // Minutes as a fraction of a day, across midnight; NO_DATA_FOUND caught.
    {"SELECT KXQ_RESULT FROM cl_appt_end(NULL, 100)", "09:30"},
    {"SELECT KXQ_RESULT FROM cl_appt_end(NULL, 103)", "00:25"},
    {"SELECT KXQ_RESULT FROM cl_appt_end(NULL, 999)", "n/a"},
    // Parsing by INSTR and SUBSTR; '' is NULL; VARCHAR2(20) refuses the 22nd character.
    {"SELECT KXQ_RESULT FROM cl_initials(NULL, 'ana maria pop')", "A.M.P."},
    {"SELECT KXQ_RESULT FROM cl_initials(NULL, 'Dan  Vlad')", "D.V."},
    {"SELECT KXQ_RESULT FROM cl_initials(NULL, '')", "<null>"},
    {"SELECT KXQ_RESULT FROM cl_initials(NULL, 'a b c d e f g h i j')", "A.B.C.D.E.F.G.H.I.J."},
    {"SELECT KXQ_RESULT FROM cl_initials(NULL, 'a b c d e f g h i j k')",
     "<error: ERROR:  value too long"},
    // REGEXP_REPLACE that leaves nothing gives NULL.
    {"SELECT KXQ_RESULT FROM cl_format_phone(NULL, '0722-123.456')", "0722 123 456"},
    {"SELECT KXQ_RESULT FROM cl_format_phone(NULL, '+40 (21) 555 0101')", "+40215550101"},
    {"SELECT KXQ_RESULT FROM cl_format_phone(NULL, 'abc')", "-"},
    // TRUNC of a DATE column; a cancelled visit does not count; no rows sum to NULL.
    {"SELECT KXQ_RESULT FROM cl_doctor_load(NULL, 10, '2024-03-05 15:00')", "50"},
    {"SELECT KXQ_RESULT FROM cl_doctor_load(NULL, 10, '2024-03-07')", "0"},
    // A cursor with parameters building a text; RTRIM of NULL.
    {"SELECT KXQ_RESULT FROM cl_list_slots(NULL, 10, '2024-03-05 12:00')",
     "09:00-09:30; 09:45-10:05"},
    {"SELECT KXQ_RESULT FROM cl_list_slots(NULL, 10, '2024-03-07')", "<null>"},
    // A number as TO_CHAR writes it; ZERO_DIVIDE's SQLERRM; NULL / 0 is NULL.
    {"SELECT KXQ_RESULT FROM cl_safe_ratio(NULL, 1, 3)", ".333"},
    {"SELECT KXQ_RESULT FROM cl_safe_ratio(NULL, -10, 4)", "-2.5"},
    {"SELECT KXQ_RESULT FROM cl_safe_ratio(NULL, 2, 0)", "ORA-01476: divisor is equal to zero"},
    {"SELECT KXQ_RESULT FROM cl_safe_ratio(NULL, NULL, 0)", "<null>"},
    // %TYPE locals; a CHAR(4) keeps its blanks in a concatenation; a NULL one adds nothing.
    {"SELECT KXQ_RESULT FROM cl_patient_label(NULL, 1)", "Ana Maria Pop [AB  ] 34"},
    {"SELECT KXQ_RESULT FROM cl_patient_label(NULL, 2)", "Ion Ionescu [] 23"},
    {"SELECT KXQ_RESULT FROM cl_patient_label(NULL, 3)", "Dan  Vlad [CASS] ?"},
    {"SELECT KXQ_RESULT FROM cl_patient_label(NULL, 9)", "<error: ERROR:  query returned no rows"},
    // LISTAGG ... WITHIN GROUP over an expression; none is NULL.
    {"SELECT KXQ_RESULT FROM cl_visit_summary(NULL, 1)", "05.03 D, 05.03 D, 06.03 B"},
    {"SELECT KXQ_RESULT FROM cl_visit_summary(NULL, 9)", "fara vizite"},
    // A list parsed item by item; SQL%ROWCOUNT summed; a text that is no number.
    {"SELECT p_count FROM cl_cancel_list('103, 999,,100', NULL)", "1"},
    {"SELECT p_count FROM cl_cancel_list(NULL, NULL)", "0"},
    {"SELECT p_count FROM cl_cancel_list('x', NULL)", "<error: ERROR:  invalid input syntax"},
    // An invoice: INSERT without a column list into a known table, quantities rounded to
    // NUMBER(6,2) (20 minutes are 0.33 hours), VAT rounded half up; none is an error.
    {"SELECT p_invoice FROM cl_make_invoice(1, '2024-03-05', '2024-03-05', NULL)", "1000"},
    {"SELECT string_agg(qty || 'x' || unit_price, ';' ORDER BY line_no) FROM cl_invoice_lines",
     "0.50x150.00;0.33x150.00"},
    {"SELECT total || '/' || vat FROM cl_invoices WHERE invoice_id = 1000", "124.50/23.66"},
    {"SELECT code = 'INV-' || to_char(localtimestamp, 'YYYY') || '-001000' FROM cl_invoices", "t"},
    {"SELECT KXQ_RESULT FROM cl_invoice_total(NULL, 1000)", "124.5"},
    {"SELECT KXQ_RESULT FROM cl_invoice_total(NULL, 77)", "0"},
    {"SELECT p_invoice FROM cl_make_invoice(3, '2024-02-29', '2024-02-29', NULL)", "1001"},
    {"SELECT total || '/' || vat FROM cl_invoices WHERE invoice_id = 1001", "82.99/15.77"},
    // A named cursor with parameters read by its attributes; RAISE_APPLICATION_ERROR's text.
    {"SELECT p_appt FROM cl_book(2, 10, '2024-03-05 09:20', 15, NULL)",
     "<error: ERROR:  ORA-20010: Ocupat de programarea 100"},
    {"SELECT p_appt FROM cl_book(2, 10, '2024-03-05 09:30', 15, NULL)", "105"},
    {"SELECT p_appt FROM cl_book(3, 10, '2024-03-05 09:50', 30, NULL)",
     "<error: ERROR:  ORA-20010: Ocupat de programarea 101"},
    {"SELECT p_appt FROM cl_book(3, 11, '2024-03-08 10:00', 7.5, NULL)",
     "<error: ERROR:  ORA-20011: Durata invalida: 7.5"},
    {"SELECT p_invoice FROM cl_make_invoice(2, '2024-03-05', '2024-03-05', NULL)",
     "<error: ERROR:  ORA-20020: Nicio vizita pentru pacientul 2"},
};

// The routines the translation cannot write: what it says, and its exit status.
struct TClinicReported
{
    const char *Source;
    int ExitCode;
    const char *FirstError;
};
const TClinicReported kClinicReported[] = {
    {"CREATE OR REPLACE FUNCTION cl_count_by_status RETURN VARCHAR2 IS\n"
     "  TYPE t_counts IS TABLE OF PLS_INTEGER INDEX BY VARCHAR2(10);\n"
     "  v_counts t_counts;\n"
     "  v_key    VARCHAR2(10);\n"
     "  v_out    VARCHAR2(400);\n"
     "BEGIN\n"
     "  FOR r IN (SELECT status FROM cl_appointments) LOOP\n"
     "    IF v_counts.EXISTS(r.status) THEN\n"
     "      v_counts(r.status) := v_counts(r.status) + 1;\n"
     "    ELSE\n"
     "      v_counts(r.status) := 1;\n"
     "    END IF;\n"
     "  END LOOP;\n"
     "  v_key := v_counts.FIRST;\n"
     "  WHILE v_key IS NOT NULL LOOP\n"
     "    v_out := v_out || v_key || '=' || v_counts(v_key) || ',';\n"
     "    v_key := v_counts.NEXT(v_key);\n"
     "  END LOOP;\n"
     "  RETURN RTRIM(v_out, ',');\n"
     "END;\n"
     "/\n",
     3, "netradus, linia 2: TYPE t_counts IS TABLE OF"},
    {"CREATE OR REPLACE FUNCTION cl_dyn_count(p_table VARCHAR2, p_status VARCHAR2) RETURN NUMBER "
     "IS\n"
     "  v_n NUMBER;\n"
     "BEGIN\n"
     "  EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM ' || p_table || ' WHERE status = :s' INTO v_n "
     "USING p_status;\n"
     "  RETURN v_n;\n"
     "EXCEPTION\n"
     "  WHEN OTHERS THEN\n"
     "    RETURN -1;\n"
     "END;\n"
     "/\n",
     3, "netradus, linia 4: USING cu text SQL construit"},
    {"CREATE OR REPLACE FUNCTION cl_nested_demo RETURN VARCHAR2 IS\n"
     "  TYPE t_nums IS TABLE OF NUMBER;\n"
     "  v t_nums := t_nums(10, 20, 30);\n"
     "  i PLS_INTEGER;\n"
     "  s NUMBER := 0;\n"
     "BEGIN\n"
     "  v.EXTEND;\n"
     "  v(4) := 40;\n"
     "  v.DELETE(2);\n"
     "  i := v.FIRST;\n"
     "  WHILE i IS NOT NULL LOOP\n"
     "    s := s + v(i);\n"
     "    i := v.NEXT(i);\n"
     "  END LOOP;\n"
     "  RETURN v.COUNT || ':' || s;\n"
     "END;\n"
     "/\n",
     3, "netradus, linia 2: TYPE t_nums IS TABLE OF"},
    {"CREATE OR REPLACE PROCEDURE cl_close_past(p_before DATE, p_closed OUT NUMBER) IS\n"
     "  TYPE t_ids IS TABLE OF NUMBER;\n"
     "  v_ids t_ids;\n"
     "BEGIN\n"
     "  SELECT appt_id BULK COLLECT INTO v_ids FROM cl_appointments WHERE starts_at < p_before;\n"
     "  FORALL i IN 1 .. v_ids.COUNT SAVE EXCEPTIONS\n"
     "    UPDATE cl_appointments SET status = 'noshow' WHERE appt_id = v_ids(i);\n"
     "  p_closed := v_ids.COUNT;\n"
     "END;\n"
     "/\n",
     1, "ERROR: line 6, column 37: expected \";\""},
};

class OraToPGClinicSet : public OraToPGProgramFixture
{
protected:
    void SetUp() override
    {
        OraToPGProgramFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TablesFile = BeginWithTables(kClinicTables);
        ASSERT_FALSE(HasFailure());
        ASSERT_EQ(
            Run(QStringLiteral(
                "CREATE SEQUENCE cl_invoice_seq START 1000;"
                "INSERT INTO cl_patients VALUES (1, 'ana maria pop', '1990-02-28', "
                "'0722-123.456', 'AB'), (2, 'Ion Ionescu', '2000-02-29', NULL, NULL), (3, 'Dan  "
                "Vlad', NULL, '+40 (21) 555 0101', 'CASS');"
                "INSERT INTO cl_doctors VALUES (10, 'Dr. Radu', 'cardio', 150), (11, 'Dr. Mara', "
                "'derma', 99.99);"
                "INSERT INTO cl_appointments VALUES (100, 1, 10, '2024-03-05 09:00', 30, 'done', "
                "NULL), (101, 1, 10, '2024-03-05 09:45', 20, 'done', 'follow-up'), (102, 2, 10, "
                "'2024-03-05 11:50', 25, 'cancelled', NULL), (103, 1, 11, '2024-03-06 23:40', 45, "
                "'booked', NULL), (104, 3, 11, '2024-02-29 08:00', 50, 'done', NULL)")),
            QString());
    }
    QString TablesFile;
};

} // namespace

TEST_F(OraToPGClinicSet, RoutinesGiveOraclesResults)
{
    const TTranslated translated =
        Ora2Pg({QStringLiteral("--tables"), TablesFile,
                WriteSource(QStringLiteral("clinic.sql"), kClinicRoutines)});
    ASSERT_EQ(translated.ExitCode, 0) << translated.Errors.join(u'\n').toStdString();
    ASSERT_EQ(Run(translated.Output), QString()) << translated.Output.toStdString();
    // A call that fails leaves the transaction; each runs behind a savepoint of its own.
    for (const TClinicCall &call : kClinicCalls) {
        Run(QStringLiteral("SAVEPOINT c"));
        const QString value = CanonicalValue(Run(QString::fromUtf8(call.Call)));
        const QString expected = QString::fromUtf8(call.Expected);
        if (expected.startsWith(u"<error: "))
            EXPECT_TRUE(value.startsWith(expected)) << call.Call << " gave " << value.toStdString();
        else
            EXPECT_EQ(value.toStdString(), call.Expected) << call.Call;
        if (value.startsWith(u"<error: "))
            Run(QStringLiteral("ROLLBACK TO c"));
    }
    // The REF CURSOR returned reads the doctor's appointments in the query's order.
    const QString cursor = Run(QStringLiteral("SELECT KXQ_RESULT FROM cl_open_schedule(NULL, 11)"));
    EXPECT_EQ(Run(QStringLiteral("FETCH ALL FROM \"") + cursor + u'"'), u"104");
}

TEST_F(OraToPGClinicSet, WhatCannotBeTranslatedIsReported)
{
    for (const TClinicReported &row : kClinicReported) {
        const TTranslated translated =
            Ora2Pg({QStringLiteral("--tables"), TablesFile,
                    WriteSource(QStringLiteral("reported.sql"), row.Source)});
        EXPECT_EQ(translated.ExitCode, row.ExitCode) << row.Source;
        EXPECT_EQ(translated.Errors.value(0).toStdString(), row.FirstError) << row.Source;
    }
    // Without the tables an INSERT without a column list cannot know its columns' types.
    const TTranslated unknown = Ora2Pg({WriteSource(
        QStringLiteral("invoice.sql"), "CREATE OR REPLACE PROCEDURE cl_line(p_min NUMBER) IS\n"
                                       "BEGIN\n"
                                       "  INSERT INTO cl_invoice_lines VALUES (1, 1, 'x', "
                                       "p_min / 60, 10);\n"
                                       "END;\n"
                                       "/\n")});
    EXPECT_EQ(unknown.ExitCode, 3);
    EXPECT_EQ(unknown.Errors.value(0).toStdString(),
              "netradus, linia 3: numar in INSERT fara lista de coloane");
}
