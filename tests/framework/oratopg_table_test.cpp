// Oracle routines and queries through the parser agent and kxq-ora2pg, as a user migrates them:
// each row either gives, loaded into PostgreSQL and called, the value Oracle's documented
// semantics give, or is reported ("netradus" lines, exit status 3), or is refused by the
// parser with its position (exit status 1). A translation that runs and gives another value
// than Oracle's fails its row.

#include "OraToPGProgramFixture.h"

namespace {

enum class TOutcome { Value, Reported, Refused };

struct TOracleResultRow
{
    const char *Name;
    // The Oracle source; a package's header when Body is set.
    const char *Oracle;
    const char *Body;
    // Run after the translation is loaded; empty: the translation is the query itself.
    const char *Call;
    TOutcome Outcome;
    // The value of the call's first row ("<null>" for NULL); the "netradus" lines, one a line;
    // or the parser's error line.
    const char *Expected;
};

// The rows share these tables, filled once; each row runs in a transaction rolled back after it.
const char *const kOracleTables =
    "CREATE TEMP TABLE t4_customers(id int, name varchar, active int);"
    "INSERT INTO t4_customers VALUES (10, 'Ana', 1), (20, 'Bogdan', 0), (30, 'Carmen', 1);"
    "CREATE TEMP TABLE t4_orders(id int, customer_id int, amount numeric, status varchar, "
    "note varchar);"
    "INSERT INTO t4_orders VALUES (1, 10, 100, 'A', NULL), (2, 10, 50, 'B', 'x'), "
    "(3, 20, 70, 'A', NULL), (4, 30, NULL, 'A', 'y'), (5, 20, 30, 'C', NULL), "
    "(6, 40, 20, 'B', NULL);"
    "CREATE TEMP TABLE t4_nums(n int, c int);"
    "INSERT INTO t4_nums SELECT n, CASE WHEN n <= 15 THEN 1 ELSE 2 END FROM "
    "generate_series(1, 20) n;"
    "CREATE TEMP SEQUENCE t4_seq START 100;"
    "CREATE TEMP SEQUENCE t4_other START 7;"
    "CREATE TEMP TABLE t5_ledger(id int, posted_at timestamp(0), amount numeric);"
    "INSERT INTO t5_ledger VALUES (1, '2024-05-09 08:00', 10), (2, '2024-05-10 15:45', 20);"
    "CREATE TEMP TABLE t5_rates(id int, rate numeric, label varchar, seen timestamp(0));"
    "INSERT INTO t5_rates VALUES (1, 7.500, 'abc', '2024-05-09 08:30'), (2, 0.190, NULL, NULL);"
    "CREATE TEMP TABLE t5_copies(id int, note varchar, amount numeric, seen timestamp(0));";

constexpr TOutcome V = TOutcome::Value;
constexpr TOutcome R = TOutcome::Reported;
constexpr TOutcome X = TOutcome::Refused;

const TOracleResultRow kRows[] = {
    // Sub-queries keep their parentheses wherever Oracle writes them.
    {"EXISTS",
     "SELECT COUNT(*) FROM t4_orders o WHERE EXISTS (SELECT 1 FROM t4_customers c WHERE c.id = "
     "o.customer_id AND c.active = 1);",
     nullptr, "", V, "3"},
    {"IN a sub-query",
     "SELECT SUM(amount) FROM t4_orders WHERE customer_id IN (SELECT id FROM t4_customers WHERE "
     "active = 1);",
     nullptr, "", V, "150"},
    {"NOT IN a sub-query",
     "SELECT COUNT(*) FROM t4_orders WHERE customer_id NOT IN (SELECT id FROM t4_customers WHERE "
     "active = 1);",
     nullptr, "", V, "3"},
    {"IN a sub-query with its own WITH",
     "SELECT COUNT(*) FROM t4_customers WHERE id IN (WITH big AS (SELECT customer_id FROM "
     "t4_orders WHERE amount >= 70) SELECT customer_id FROM big);",
     nullptr, "", V, "2"},
    {"scalar sub-query in the select list",
     "SELECT (SELECT name FROM t4_customers WHERE id = 30) FROM DUAL;", nullptr, "", V, "Carmen"},
    {"scalar sub-query in a WHERE comparison",
     "SELECT COUNT(*) FROM t4_orders WHERE amount > (SELECT AVG(amount) FROM t4_orders);", nullptr,
     "", V, "2"},
    {"sub-queries as UPDATE values",
     "CREATE OR REPLACE PROCEDURE t4_upd IS\n"
     "BEGIN\n"
     "  UPDATE t4_customers c SET name = (SELECT MAX(status) FROM t4_orders o WHERE "
     "o.customer_id = c.id), active = (SELECT COUNT(*) FROM t4_orders o WHERE o.customer_id = "
     "c.id) WHERE c.id = 10;\n"
     "END;\n",
     nullptr, "SELECT t4_upd(); SELECT name || active FROM t4_customers WHERE id = 10", V, "B2"},
    // Aggregates with DISTINCT and ALL.
    {"aggregates with DISTINCT and ALL",
     "SELECT COUNT(DISTINCT customer_id) || '/' || SUM(DISTINCT amount) || '/' || COUNT(ALL note) "
     "|| '/' || ROUND(AVG(DISTINCT customer_id)) || '/' || MIN(DISTINCT status) || MAX(ALL "
     "status) FROM t4_orders;",
     nullptr, "", V, "4/270/2/25/AC"},
    {"COUNT(DISTINCT ...) OVER", "SELECT COUNT(DISTINCT c) OVER (PARTITION BY n) FROM t4_nums;",
     nullptr, "", R, "netradus, linia 1: COUNT(DISTINCT ...) OVER"},
    // ROWNUM limits the rows before they are aggregated, grouped or numbered.
    {"ROWNUM bound under COUNT",
     "CREATE OR REPLACE FUNCTION t4_cnt(p_c NUMBER) RETURN NUMBER IS\n"
     "  v NUMBER;\n"
     "BEGIN\n"
     "  SELECT COUNT(*) INTO v FROM t4_nums WHERE c = p_c AND ROWNUM <= 10;\n"
     "  RETURN v;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_cnt(NULL, 1)", V, "10"},
    {"ROWNUM bound under GROUP BY",
     "SELECT SUM(k) FROM (SELECT c, COUNT(*) k FROM t4_nums t WHERE ROWNUM <= 12 GROUP BY t.c);",
     nullptr, "", V, "12"},
    {"ROWNUM = 1 under COUNT", "SELECT COUNT(*) FROM t4_nums WHERE c = 2 AND ROWNUM = 1;", nullptr,
     "", V, "1"},
    {"ROWNUM in the select list",
     "SELECT SUM(rn) FROM (SELECT ROWNUM rn, n FROM t4_nums WHERE c = 2);", nullptr, "", V, "15"},
    {"ROWNUM in an OR", "SELECT COUNT(*) FROM t4_nums WHERE ROWNUM <= 3 OR n = 20;", nullptr, "", R,
     "netradus, linia 1: ROWNUM in ROWNUM <= 3 OR n = 20"},
    {"ROWNUM in a DELETE",
     "CREATE OR REPLACE PROCEDURE t4_purge IS\n"
     "BEGIN\n"
     "  DELETE FROM t4_nums WHERE ROWNUM <= 2;\n"
     "END;\n",
     nullptr, "", R, "netradus, linia 3: ROWNUM in DELETE"},
    {"ROWNUM bound under COUNT over two tables",
     "SELECT COUNT(*) FROM t4_nums a, t4_nums b WHERE ROWNUM <= 3;", nullptr, "", R,
     "netradus, linia 1: ROWNUM cu agregare peste mai multe tabele"},
    // The parser drops no clause: each is translated, reported or refused.
    {"RETURNING ... INTO after INSERT, with a sequence not named SEQ_",
     "CREATE OR REPLACE FUNCTION t4_new_customer(p_name VARCHAR2) RETURN NUMBER IS\n"
     "  v_id NUMBER;\n"
     "BEGIN\n"
     "  INSERT INTO t4_customers (id, name, active) VALUES (t4_seq.NEXTVAL, p_name, 1) "
     "RETURNING id INTO v_id;\n"
     "  RETURN v_id;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_new_customer(NULL, 'Dan')", V, "100"},
    {"RETURNING ... INTO after UPDATE",
     "CREATE OR REPLACE FUNCTION t4_double(p_id NUMBER) RETURN NUMBER IS\n"
     "  v NUMBER;\n"
     "BEGIN\n"
     "  UPDATE t4_orders SET amount = amount * 2 WHERE id = p_id RETURNING amount INTO v;\n"
     "  RETURN v;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_double(NULL, 3)", V, "140"},
    {"RETURNING ... INTO after an UPDATE of no row",
     "CREATE OR REPLACE FUNCTION t4_double(p_id NUMBER) RETURN NUMBER IS\n"
     "  v NUMBER;\n"
     "BEGIN\n"
     "  UPDATE t4_orders SET amount = amount * 2 WHERE id = p_id RETURNING amount INTO v;\n"
     "  RETURN v;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_double(NULL, 99)", V, "<null>"},
    {"BULK COLLECT INTO",
     "CREATE OR REPLACE PROCEDURE t4_bulk IS\n"
     "  TYPE t_ids IS TABLE OF NUMBER;\n"
     "  v_ids t_ids;\n"
     "BEGIN\n"
     "  SELECT id BULK COLLECT INTO v_ids FROM t4_orders;\n"
     "END;\n",
     nullptr, "", R,
     "netradus, linia 2: TYPE t_ids IS TABLE OF\nnetradus, linia 5: BULK COLLECT INTO"},
    {"FETCH ... BULK COLLECT ... LIMIT",
     "CREATE OR REPLACE PROCEDURE t4_fetch IS\n"
     "  CURSOR c IS SELECT id FROM t4_orders;\n"
     "  v_ids NUMBER;\n"
     "BEGIN\n"
     "  OPEN c;\n"
     "  FETCH c BULK COLLECT INTO v_ids LIMIT 2;\n"
     "  CLOSE c;\n"
     "END;\n",
     nullptr, "", R, "netradus, linia 6: BULK COLLECT INTO\nnetradus, linia 6: FETCH ... LIMIT"},
    {"NULLS LAST after DESC",
     "CREATE OR REPLACE FUNCTION t4_notes RETURN VARCHAR2 IS\n"
     "  v VARCHAR2(100);\n"
     "BEGIN\n"
     "  FOR r IN (SELECT id FROM t4_orders ORDER BY note DESC NULLS LAST, id) LOOP\n"
     "    v := v || r.id;\n"
     "  END LOOP;\n"
     "  RETURN v;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_notes(NULL, NULL)", V, "421356"},
    {"NULLS FIRST", "SELECT id FROM t4_orders ORDER BY note NULLS FIRST, id DESC;", nullptr, "", V,
     "6"},
    {"the ORDER BY of a UNION",
     "CREATE OR REPLACE FUNCTION t4_union RETURN VARCHAR2 IS\n"
     "  v VARCHAR2(100);\n"
     "BEGIN\n"
     "  FOR r IN (SELECT id FROM t4_orders WHERE status = 'A' UNION SELECT id FROM t4_orders "
     "WHERE status = 'C' ORDER BY 1 DESC) LOOP\n"
     "    v := v || r.id;\n"
     "  END LOOP;\n"
     "  RETURN v;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_union(NULL, NULL)", V, "5431"},
    {"WHERE CURRENT OF",
     "CREATE OR REPLACE PROCEDURE t4_mark IS\n"
     "  CURSOR c IS SELECT id FROM t4_orders WHERE status = 'A' FOR UPDATE;\n"
     "BEGIN\n"
     "  FOR r IN c LOOP\n"
     "    UPDATE t4_orders SET note = 'marcat' WHERE CURRENT OF c;\n"
     "  END LOOP;\n"
     "END;\n",
     nullptr, "SELECT t4_mark(); SELECT COUNT(*) FROM t4_orders WHERE note = 'marcat'", V, "3"},
    {"TRIM with a side and a character",
     "SELECT TRIM(LEADING '0' FROM '00120') || '|' || TRIM(TRAILING 'x' FROM 'axx') || '|' || "
     "TRIM(BOTH ' ' FROM '  b  ') FROM DUAL;",
     nullptr, "", V, "120|a|b"},
    {"cursor parameters, in a loop and in OPEN",
     "CREATE OR REPLACE FUNCTION t4_cursor_param(p NUMBER) RETURN NUMBER IS\n"
     "  CURSOR c(p_cust NUMBER) IS SELECT amount FROM t4_orders WHERE customer_id = p_cust "
     "ORDER BY id;\n"
     "  v NUMBER := 0;\n"
     "  v_first NUMBER;\n"
     "BEGIN\n"
     "  FOR r IN c(p) LOOP\n"
     "    v := v + NVL(r.amount, 0);\n"
     "  END LOOP;\n"
     "  OPEN c(10);\n"
     "  FETCH c INTO v_first;\n"
     "  CLOSE c;\n"
     "  RETURN v + v_first;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_cursor_param(NULL, 20)", V, "200"},
    {"a view's own column names",
     "CREATE OR REPLACE VIEW t4_v (customer, total) AS SELECT customer_id, SUM(amount) FROM "
     "t4_orders GROUP BY customer_id;",
     nullptr, "SELECT total FROM t4_v WHERE customer = 10", V, "150"},
    {"a NOT NULL variable refuses NULL",
     "CREATE OR REPLACE FUNCTION t4_not_null(p NUMBER) RETURN VARCHAR2 IS\n"
     "  v NUMBER NOT NULL := 0;\n"
     "BEGIN\n"
     "  v := p;\n"
     "  RETURN 'primit';\n"
     "EXCEPTION\n"
     "  WHEN OTHERS THEN\n"
     "    RETURN 'refuzat';\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_not_null(NULL, NULL)", V, "refuzat"},
    {"a name qualified by a block's label",
     "CREATE OR REPLACE FUNCTION t4_label RETURN NUMBER IS\n"
     "BEGIN\n"
     "  <<blk>>\n"
     "  DECLARE\n"
     "    v NUMBER := 2;\n"
     "  BEGIN\n"
     "    DECLARE\n"
     "      v NUMBER := 3;\n"
     "    BEGIN\n"
     "      RETURN blk.v;\n"
     "    END;\n"
     "  END;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_label(NULL, NULL)", V, "2"},
    {"EXECUTE IMMEDIATE ... USING",
     "CREATE OR REPLACE FUNCTION t4_dyn(p NUMBER) RETURN NUMBER IS\n"
     "  v NUMBER;\n"
     "BEGIN\n"
     "  EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM t4_orders WHERE customer_id = :c AND status = "
     ":s' INTO v USING p, 'A';\n"
     "  RETURN v;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_dyn(NULL, 20)", V, "1"},
    {"OPEN FOR ... USING",
     "CREATE OR REPLACE FUNCTION t4_open_dyn(p NUMBER) RETURN NUMBER IS\n"
     "  c SYS_REFCURSOR;\n"
     "  v NUMBER;\n"
     "BEGIN\n"
     "  OPEN c FOR 'SELECT amount FROM t4_orders WHERE id = :1' USING p;\n"
     "  FETCH c INTO v;\n"
     "  CLOSE c;\n"
     "  RETURN v;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_open_dyn(NULL, 1)", V, "100"},
    {"EXECUTE IMMEDIATE ... USING a text built at run time",
     "CREATE OR REPLACE PROCEDURE t4_dyn_text(p_table VARCHAR2) IS\n"
     "BEGIN\n"
     "  EXECUTE IMMEDIATE 'DELETE FROM ' || p_table || ' WHERE id = :1' USING 1;\n"
     "END;\n",
     nullptr, "", R, "netradus, linia 3: USING cu text SQL construit"},
    {"integer division", "SELECT 7 / 2 FROM DUAL;", nullptr, "", V, "3.5"},
    {"^= as not equal", "SELECT COUNT(*) FROM t4_orders WHERE status ^= 'A';", nullptr, "", V, "3"},
    {"a loop label", "BEGIN\n  LOOP\n    EXIT blk;\n  END LOOP;\nEND;\n", nullptr, "", X,
     "ERROR: line 3, column 10: expected WHEN or \";\" (a loop label is not read)"},
    {"a pipelined function",
     "CREATE OR REPLACE FUNCTION t4_rows RETURN t_rows PIPELINED IS\nBEGIN\n  RETURN;\nEND;\n",
     nullptr, "", X,
     "ERROR: line 1, column 50: expected IS or AS (a pipelined function is not read)"},
    {"a field after a call", "BEGIN\n  x := f(1).y;\nEND;\n", nullptr, "", X,
     "ERROR: line 2, column 12: expected no field after a call"},
    // What is written unchanged is translated or reported.
    {"NEXTVAL and CURRVAL of a sequence not named SEQ_",
     "CREATE OR REPLACE FUNCTION t4_seq_values RETURN VARCHAR2 IS\n"
     "  a NUMBER;\n"
     "  b NUMBER;\n"
     "BEGIN\n"
     "  SELECT t4_other.NEXTVAL INTO a FROM DUAL;\n"
     "  b := t4_other.CURRVAL;\n"
     "  RETURN a || '-' || b;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_seq_values(NULL, NULL)", V, "7-7"},
    // Errors read as Oracle's: RAISE_APPLICATION_ERROR reaches a caller's WHEN OTHERS, and
    // SQLCODE and SQLERRM give Oracle's code and message in a handler.
    {"RAISE_APPLICATION_ERROR caught by a routine of the same file",
     "CREATE OR REPLACE PROCEDURE t4_check(p NUMBER) IS\n"
     "BEGIN\n"
     "  IF p < 0 THEN\n"
     "    RAISE_APPLICATION_ERROR(-20001, 'negativ: ' || p);\n"
     "  END IF;\n"
     "END;\n"
     "/\n"
     "CREATE OR REPLACE FUNCTION t4_try(p NUMBER) RETURN VARCHAR2 IS\n"
     "BEGIN\n"
     "  t4_check(p);\n"
     "  RETURN 'ok';\n"
     "EXCEPTION\n"
     "  WHEN OTHERS THEN\n"
     "    RETURN SQLCODE || ' ' || SQLERRM;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_try(NULL, -0.5)", V, "-20001 ORA-20001: negativ: -.5"},
    {"SQLCODE of ZERO_DIVIDE",
     "CREATE OR REPLACE FUNCTION t4_code RETURN VARCHAR2 IS\n"
     "  v NUMBER;\n"
     "BEGIN\n"
     "  v := 1 / 0;\n"
     "  RETURN v;\n"
     "EXCEPTION\n"
     "  WHEN ZERO_DIVIDE THEN\n"
     "    RETURN SQLCODE;\n"
     "  WHEN OTHERS THEN\n"
     "    RETURN SQLERRM;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_code(NULL, NULL)", V, "-1476"},
    {"SQLCODE and SQLERRM of NO_DATA_FOUND",
     "CREATE OR REPLACE FUNCTION t4_missing RETURN VARCHAR2 IS\n"
     "  v NUMBER;\n"
     "BEGIN\n"
     "  SELECT amount INTO v FROM t4_orders WHERE id = 99;\n"
     "  RETURN v;\n"
     "EXCEPTION\n"
     "  WHEN NO_DATA_FOUND THEN\n"
     "    RETURN SQLCODE || ' ' || SQLERRM;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_missing(NULL, NULL)", V, "100 ORA-01403: no data found"},
    {"SQLCODE and SQLERRM of a check and a foreign key",
     "CREATE OR REPLACE FUNCTION t6_errors RETURN VARCHAR2 IS\n"
     "  r VARCHAR2(400);\n"
     "BEGIN\n"
     "  BEGIN\n"
     "    INSERT INTO t6_child (id, parent_id, qty) VALUES (2, 1, 0);\n"
     "  EXCEPTION WHEN OTHERS THEN r := SQLCODE || ' ' || SQLERRM;\n"
     "  END;\n"
     "  BEGIN\n"
     "    INSERT INTO t6_child (id, parent_id, qty) VALUES (3, 9, 1);\n"
     "  EXCEPTION WHEN OTHERS THEN r := r || '|' || SQLCODE || ' ' || SQLERRM;\n"
     "  END;\n"
     "  BEGIN\n"
     "    DELETE FROM t6_parent WHERE id = 1;\n"
     "  EXCEPTION WHEN OTHERS THEN r := r || '|' || SQLCODE || ' ' || SQLERRM;\n"
     "  END;\n"
     "  RETURN r;\n"
     "END;\n",
     nullptr,
     "CREATE TEMP TABLE t6_parent(id int PRIMARY KEY); CREATE TEMP TABLE t6_child(id int, "
     "parent_id int REFERENCES t6_parent(id), qty int CHECK (qty > 0)); INSERT INTO t6_parent "
     "VALUES (1); INSERT INTO t6_child VALUES (1, 1, 1); SELECT KXQ_RESULT FROM t6_errors(NULL, "
     "NULL)",
     V,
     "-2290 ORA-02290: check constraint (T6_CHILD_QTY_CHECK) violated|-2291 ORA-02291: "
     "integrity constraint (T6_CHILD_PARENT_ID_FKEY) violated - parent key not found|-2292 "
     "ORA-02292: integrity constraint (T6_CHILD_PARENT_ID_FKEY) violated - child record found"},
    {"SQLERRM outside a handler",
     "CREATE OR REPLACE FUNCTION t4_msg RETURN VARCHAR2 IS\n"
     "BEGIN\n"
     "  RETURN SQLERRM;\n"
     "END;\n",
     nullptr, "", R, "netradus, linia 3: SQLERRM"},
    // Oracle has no empty text: what would be empty is NULL.
    {"TRIM, REPLACE, SUBSTR, LPAD and a concatenation that leave nothing",
     "CREATE OR REPLACE FUNCTION t5_empty(p VARCHAR2) RETURN VARCHAR2 IS\n"
     "  v VARCHAR2(20) := '';\n"
     "  w VARCHAR2(20);\n"
     "BEGIN\n"
     "  w := v || v;\n"
     "  IF v IS NULL AND w IS NULL AND TRIM('   ') IS NULL AND REPLACE(p, 'x', '') IS NULL AND "
     "SUBSTR(p, 5) IS NULL AND LPAD(p, 0) IS NULL THEN\n"
     "    RETURN NVL(v, 'nul');\n"
     "  END IF;\n"
     "  RETURN 'text';\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t5_empty(NULL, 'xxx')", V, "nul"},
    {"SUBSTR counts a negative start from the end, REPLACE drops what it finds",
     "SELECT SUBSTR('RO12345678', -4) || '|' || SUBSTR('abc', 0, 2) || '|' || NVL(SUBSTR('abc', "
     "-5), 'nul') || '|' || REPLACE('a-b-c', '-') || '|' || REPLACE('ab', NULL, 'x') || '|' || "
     "NVL(note || note, 'gol') FROM t4_orders WHERE id = 1;",
     nullptr, "", V, "5678|ab|nul|abc|ab|gol"},
    // A number becomes text as TO_CHAR writes it: no leading zero, no trailing zeros.
    {"numbers in a concatenation and in text built-ins",
     "SELECT 'TVA ' || 0.19 || '/' || 1.0 || '/' || 7.500 || '/' || -0.5 || '/' || LPAD(42, 6, "
     "'0') || '/' || LENGTH(12.50) || '/' || TO_CHAR(0.50) FROM DUAL;",
     nullptr, "", V, "TVA .19/1/7.5/-.5/000042/4/.5"},
    {"a number assigned to a text variable and returned as text",
     "CREATE OR REPLACE FUNCTION t5_rate(p NUMBER) RETURN VARCHAR2 IS\n"
     "  v VARCHAR2(20);\n"
     "BEGIN\n"
     "  v := p / 100;\n"
     "  IF p > 50 THEN\n"
     "    RETURN p / 2;\n"
     "  END IF;\n"
     "  RETURN v || '%';\n"
     "END;\n",
     nullptr,
     "SELECT (SELECT KXQ_RESULT FROM t5_rate(NULL, 19)) || ' ' || (SELECT KXQ_RESULT FROM "
     "t5_rate(NULL, 55))",
     V, ".19% 27.5"},
    {"a number into a text column and a number column, by INSERT, UPDATE, MERGE and SELECT INTO",
     "CREATE OR REPLACE FUNCTION t5_notes(p NUMBER) RETURN VARCHAR2 IS\n"
     "  v VARCHAR2(20);\n"
     "BEGIN\n"
     "  INSERT INTO t4_orders (id, amount, note) VALUES (7, p / 4, 0.19);\n"
     "  INSERT INTO t4_orders (id, note) SELECT 8, amount / 40 FROM t4_orders WHERE id = 2;\n"
     "  UPDATE t4_orders SET note = 7.500, amount = p * 2.50 WHERE id = 1;\n"
     "  MERGE INTO t4_orders t USING t4_customers s ON (t.id = s.id) WHEN MATCHED THEN UPDATE "
     "SET t.note = p / 10 WHEN NOT MATCHED THEN INSERT (t.id, t.note) VALUES (s.id + 100, -p / "
     "10);\n"
     "  SELECT amount INTO v FROM t4_orders WHERE id = 7;\n"
     "  RETURN v;\n"
     "END;\n",
     nullptr,
     "CREATE TEMP TABLE t5_result AS SELECT KXQ_RESULT r FROM t5_notes(NULL, 3); SELECT r || "
     "' ' || string_agg(id || ':' || note || ':' || coalesce(amount::float8::text, ''), ',' "
     "ORDER BY id) FROM t5_result, t4_orders WHERE id IN (1, 7, 8, 110) GROUP BY r",
     V, ".75 1:7.5:7.5,7:.19:0.75,8:1.25:,110:-.3:"},
    // Values whose type the text does not give (columns, sub-selects, calls) go into each
    // column as its type takes them: a number as Oracle's text into text, the rest unchanged.
    {"columns, sub-selects and calls of unknown type into text, number and moment columns",
     "CREATE OR REPLACE FUNCTION t5_half(p NUMBER) RETURN NUMBER IS\n"
     "BEGIN\n"
     "  RETURN p / 2;\n"
     "END;\n"
     "/\n"
     "CREATE OR REPLACE PROCEDURE t5_copy IS\n"
     "BEGIN\n"
     "  INSERT INTO t5_copies (id, note, amount, seen) SELECT id, label, rate, seen FROM "
     "t5_rates;\n"
     "  INSERT INTO t5_copies (id, note) SELECT id + 10, rate FROM t5_rates;\n"
     "  UPDATE t5_copies SET note = (SELECT rate FROM t5_rates WHERE id = 2), seen = (SELECT "
     "seen FROM t5_rates WHERE id = 1) WHERE id = 11;\n"
     "  UPDATE t5_copies SET note = (SELECT label FROM t5_rates WHERE id = 2) WHERE id = 12;\n"
     "  UPDATE t5_copies SET note = amount WHERE id = 2;\n"
     "  INSERT INTO t5_copies (id, note) SELECT 20, t5_half(rate) FROM t5_rates WHERE id = 1;\n"
     "  INSERT INTO t5_copies (id, note) SELECT DISTINCT 21, rate FROM t5_rates WHERE id = 2 "
     "ORDER BY rate;\n"
     "  INSERT INTO t5_copies (id, note) SELECT 22, rate FROM t5_rates WHERE id = 1 UNION "
     "SELECT 23, rate FROM t5_rates WHERE id = 2 ORDER BY rate;\n"
     "  MERGE INTO t5_copies t USING t5_rates s ON (t.id = s.id + 50) WHEN MATCHED THEN UPDATE "
     "SET t.note = s.label WHEN NOT MATCHED THEN INSERT (t.id, t.note) VALUES (s.id + 50, "
     "s.rate);\n"
     "END;\n",
     nullptr,
     "SELECT t5_copy(); SELECT string_agg(id || ':' || coalesce(note, '<null>') || ':' || "
     "coalesce(amount::text, '<null>') || ':' || coalesce(seen::text, '<null>'), ',' ORDER BY "
     "id) FROM t5_copies",
     V,
     "1:abc:7.500:2024-05-09 08:30:00,2:.19:0.190:<null>,11:.19:<null>:2024-05-09 08:30:00,"
     "12:<null>:<null>:<null>,20:3.75:<null>:<null>,21:.19:<null>:<null>,22:7.5:<null>:<null>,"
     "23:.19:<null>:<null>,51:7.5:<null>:<null>,52:.19:<null>:<null>"},
    // An INSERT's query with its own WITH list fills the columns from its select list.
    {"INSERT ... WITH ... SELECT, bare and bracketed",
     "CREATE OR REPLACE PROCEDURE t5_with IS\n"
     "BEGIN\n"
     "  INSERT INTO t5_copies (id, note) WITH q AS (SELECT id + 30 k, rate FROM t5_rates) "
     "SELECT k, rate FROM q;\n"
     "  INSERT INTO t5_copies (id, note, seen) (WITH q AS (SELECT id + 40 k, label, seen FROM "
     "t5_rates) SELECT k, label, seen FROM q WHERE k = 41);\n"
     "END;\n",
     nullptr,
     "SELECT t5_with(); SELECT string_agg(id || ':' || coalesce(note, '<null>') || ':' || "
     "coalesce(seen::text, '<null>'), ',' ORDER BY id) FROM t5_copies",
     V, "31:7.5:<null>,32:.19:<null>,41:abc:2024-05-09 08:30:00"},
    {"a number into a column of a table named by no column list",
     "CREATE OR REPLACE PROCEDURE t5_add(p NUMBER) IS\n"
     "BEGIN\n"
     "  INSERT INTO t4_nums VALUES (p / 2, 1);\n"
     "END;\n",
     nullptr, "", R, "netradus, linia 3: numar in INSERT fara lista de coloane"},
    // A left-out argument takes its parameter's default, in a routine of the same file.
    {"defaults of left-out arguments, positional and named",
     "CREATE OR REPLACE FUNCTION t5_price(p_net NUMBER, p_rate NUMBER DEFAULT 0.19, p_round "
     "NUMBER DEFAULT 2) RETURN NUMBER IS\n"
     "BEGIN\n"
     "  RETURN ROUND(p_net * (1 + p_rate), p_round);\n"
     "END;\n"
     "/\n"
     "CREATE OR REPLACE FUNCTION t5_total RETURN VARCHAR2 IS\n"
     "BEGIN\n"
     "  RETURN t5_price(100) || ' ' || t5_price(100, 0.09) || ' ' || t5_price(10.555, p_round "
     "=> 1);\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t5_total(NULL, NULL)", V, "119 109 12.6"},
    // The failing statement alone is undone: the block's earlier row stays for the handler.
    {"a handler after the block's earlier work",
     "CREATE OR REPLACE FUNCTION t5_log_fail(p NUMBER) RETURN NUMBER IS\n"
     "  v NUMBER;\n"
     "BEGIN\n"
     "  INSERT INTO t4_orders (id) VALUES (p);\n"
     "  v := 1 / 0;\n"
     "  RETURN v;\n"
     "EXCEPTION\n"
     "  WHEN ZERO_DIVIDE THEN\n"
     "    RETURN -1;\n"
     "END;\n",
     nullptr,
     "CREATE TEMP TABLE t5_out AS SELECT KXQ_RESULT r FROM t5_log_fail(NULL, 77); SELECT r || "
     "'/' || (SELECT count(*) FROM t4_orders WHERE id = 77) FROM t5_out",
     V, "-1/1"},
    {"an old-style outer join",
     "SELECT COUNT(*) FROM t4_orders o, t4_customers c WHERE o.customer_id = c.id (+);", nullptr,
     "", V, "6"},
    {"calls of routines nothing records",
     "CREATE OR REPLACE PROCEDURE t4_calls IS\n"
     "  v NUMBER;\n"
     "BEGIN\n"
     "  v := t4_nowhere(1);\n"
     "  t4_log(v);\n"
     "  t4_tick;\n"
     "  v := UPPER('a') || LENGTH('ab');\n"
     "END;\n",
     nullptr, "", R,
     "netradus, linia 4: t4_nowhere (rutina necunoscuta)\n"
     "netradus, linia 5: t4_log (rutina necunoscuta)\n"
     "netradus, linia 6: t4_tick (rutina necunoscuta)"},
    // DATE keeps its time of day; days are added, taken and counted as Oracle counts them.
    {"SYSDATE + n", "SELECT TRUNC(SYSDATE + 30) - TRUNC(SYSDATE) FROM DUAL;", nullptr, "", V, "30"},
    {"DATE - DATE in fractions of a day",
     "CREATE OR REPLACE FUNCTION t4_days(p_start DATE, p_end DATE) RETURN NUMBER IS\n"
     "BEGIN\n"
     "  RETURN p_end - p_start;\n"
     "END;\n",
     nullptr,
     "SELECT KXQ_RESULT FROM t4_days(NULL, TIMESTAMP '2024-01-01 00:00', TIMESTAMP "
     "'2024-01-02 12:00')",
     V, "1.5"},
    {"a DATE keeps its hour, hours added as a fraction of a day",
     "CREATE OR REPLACE FUNCTION t5_due(p VARCHAR2) RETURN VARCHAR2 IS\n"
     "  d DATE;\n"
     "BEGIN\n"
     "  d := TO_DATE(p, 'YYYY-MM-DD HH24:MI');\n"
     "  d := d + 14/24;\n"
     "  RETURN TO_CHAR(d, 'YYYY-MM-DD HH24:MI');\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t5_due(NULL, '2024-03-01 10:30')", V, "2024-03-02 00:30"},
    {"TRUNC of a moment and of a number, by the argument's type",
     "SELECT TO_CHAR(TRUNC(MAX(posted_at)), 'YYYY-MM-DD HH24:MI') || '|' || "
     "TO_CHAR(TRUNC(MIN(posted_at), 'MM'), 'YYYY-MM-DD') || '|' || TRUNC(7.89, 1) || '|' || "
     "TRUNC(-7.89) FROM t5_ledger;",
     nullptr, "", V, "2024-05-10 00:00|2024-05-01|7.8|-7"},
    {"date and timestamp literals",
     "CREATE OR REPLACE FUNCTION t4_literals(p_d DATE) RETURN VARCHAR2 IS\n"
     "  v TIMESTAMP := TIMESTAMP '2024-03-05 10:15:30.25';\n"
     "BEGIN\n"
     "  RETURN (p_d - DATE '2024-01-01') || '|' || TO_CHAR(DATE '2024-2-29' + 1, 'YYYY-MM-DD') "
     "|| '|' || TO_CHAR(v, 'HH24:MI:SS.FF2') || '|' || EXTRACT(MINUTE FROM TIMESTAMP "
     "'2024-03-05 10:15') || '|' || CASE WHEN p_d > DATE '2024-03-01' THEN 'after' END;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_literals(NULL, TIMESTAMP '2024-03-05 12:00')", V,
     "64.5|2024-03-01|10:15:30.25|15|after"},
    {"CAST converts as Oracle does, then sizes",
     "CREATE OR REPLACE FUNCTION t4_casts(p_d DATE) RETURN VARCHAR2 IS\n"
     "BEGIN\n"
     "  RETURN CAST(' 7' AS NUMBER) + CAST(2.5 AS INTEGER) || '|' || CAST(-2.5 AS INTEGER) || "
     "'|' || CAST(12.345 AS NUMBER(5,2)) || '|' || CAST(0.5 AS VARCHAR2(10)) || '|' || "
     "CAST('ROAD-1234' AS VARCHAR2(8)) || '|' || CAST('ab' AS CHAR(4)) || '|' || "
     "TO_CHAR(CAST(p_d AS DATE), 'YYYY-MM-DD HH24:MI') || '|' || "
     "TO_CHAR(CAST(TIMESTAMP '2024-03-05 10:15:30.25' AS DATE) + 1, 'YYYY-MM-DD HH24:MI:SS') "
     "|| '|' || CAST(NULL AS NUMBER);\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_casts(NULL, TIMESTAMP '2024-03-05 12:30')", V,
     "10|-3|12.35|.5|ROAD-123|ab  |2024-03-05 12:30|2024-03-06 10:15:30|"},
    {"CAST into a type of no counterpart", "SELECT CAST('x' AS CLOB) FROM DUAL;", nullptr, "", R,
     "netradus, linia 1: CAST ca CLOB"},
    {"a DATE plus days",
     "CREATE OR REPLACE FUNCTION t4_due(p_d DATE) RETURN VARCHAR2 IS\n"
     "BEGIN\n"
     "  RETURN TO_CHAR(p_d + 30, 'YYYY-MM-DD');\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_due(NULL, DATE '2024-01-15')", V, "2024-02-14"},
    {"MERGE in a plain SQL text",
     "MERGE INTO t4_orders t USING t4_customers s ON (t.id = s.id) WHEN MATCHED THEN UPDATE SET "
     "t.note = s.name WHEN NOT MATCHED THEN INSERT (t.id) VALUES (s.id);",
     nullptr, "", R, "netradus, linia 1: MERGE in afara unei rutine"},
    {"MERGE in a routine",
     "CREATE OR REPLACE PROCEDURE t4_merge IS\n"
     "BEGIN\n"
     "  MERGE INTO t4_customers t USING (SELECT customer_id id, COUNT(*) k FROM t4_orders GROUP "
     "BY customer_id) s ON (t.id = s.id) WHEN MATCHED THEN UPDATE SET t.active = s.k WHEN NOT "
     "MATCHED THEN INSERT (t.id, t.name, t.active) VALUES (s.id, 'nou', s.k);\n"
     "END;\n",
     nullptr,
     "SELECT t4_merge(); SELECT string_agg(id || '=' || active, ',' ORDER BY id) FROM "
     "t4_customers",
     V, "10=2,20=2,30=1,40=1"},
    // A package's own routines call each other as known routines.
    {"calls between a package's routines",
     "CREATE OR REPLACE PACKAGE t4_pkg IS\n"
     "  FUNCTION twice(p NUMBER) RETURN NUMBER;\n"
     "  FUNCTION quad(p NUMBER) RETURN NUMBER;\n"
     "END t4_pkg;\n",
     "CREATE OR REPLACE PACKAGE BODY t4_pkg IS\n"
     "  FUNCTION twice(p NUMBER) RETURN NUMBER IS\n"
     "  BEGIN\n"
     "    RETURN p * 2;\n"
     "  END;\n"
     "  PROCEDURE bump(p IN OUT NUMBER) IS\n"
     "  BEGIN\n"
     "    p := p + 1;\n"
     "  END;\n"
     "  FUNCTION quad(p NUMBER) RETURN NUMBER IS\n"
     "    v NUMBER;\n"
     "  BEGIN\n"
     "    v := twice(twice(p)) + t4_pkg.twice(0);\n"
     "    bump(v);\n"
     "    RETURN v;\n"
     "  END;\n"
     "END t4_pkg;\n",
     "SELECT KXQ_RESULT FROM t4_pkg_quad(NULL, 3)", V, "13"},
    {"package globals set to NULL read NULL in the body, a defaulted one too",
     "CREATE OR REPLACE PACKAGE t5_state IS\n"
     "  g_note VARCHAR2(20);\n"
     "  g_count NUMBER := 5;\n"
     "  FUNCTION check_note RETURN VARCHAR2;\n"
     "END t5_state;\n",
     "CREATE OR REPLACE PACKAGE BODY t5_state IS\n"
     "  FUNCTION check_note RETURN VARCHAR2 IS\n"
     "  BEGIN\n"
     "    g_note := 'x';\n"
     "    g_note := NULL;\n"
     "    g_count := NULL;\n"
     "    IF g_note IS NULL AND g_count IS NULL THEN\n"
     "      RETURN 'nul';\n"
     "    END IF;\n"
     "    RETURN 'text';\n"
     "  END;\n"
     "END t5_state;\n",
     "SELECT KXQ_RESULT FROM t5_state_check_note(NULL, NULL)", V, "nul"},
    // The constructs reported before stay reported.
    {"FORALL",
     "CREATE OR REPLACE PROCEDURE t4_forall IS\n"
     "BEGIN\n"
     "  FORALL i IN 1..3\n"
     "    DELETE FROM t4_orders WHERE id = i;\n"
     "END;\n",
     nullptr, "", R, "netradus, linia 3: FORALL"},
    {"a named cursor's attributes through OPEN, FETCH and CLOSE",
     "CREATE OR REPLACE FUNCTION t4_fetch(p_status VARCHAR2) RETURN VARCHAR2 IS\n"
     "  CURSOR c IS SELECT id FROM t4_orders WHERE status = p_status ORDER BY id;\n"
     "  v NUMBER;\n"
     "  r VARCHAR2(200);\n"
     "BEGIN\n"
     "  IF NOT c%ISOPEN THEN r := 'closed;'; END IF;\n"
     "  OPEN c;\n"
     "  IF c%ISOPEN AND c%FOUND IS NULL AND c%ROWCOUNT = 0 THEN r := r || 'open;'; END IF;\n"
     "  LOOP\n"
     "    FETCH c INTO v;\n"
     "    EXIT WHEN c%NOTFOUND;\n"
     "    r := r || c%ROWCOUNT || ':' || v || ';';\n"
     "  END LOOP;\n"
     "  r := r || 'rows ' || c%ROWCOUNT;\n"
     "  CLOSE c;\n"
     "  IF NOT c%ISOPEN THEN r := r || ';closed'; END IF;\n"
     "  RETURN r;\n"
     "END;\n",
     nullptr,
     "SELECT (SELECT KXQ_RESULT FROM t4_fetch(NULL, 'A')) || '|' || (SELECT KXQ_RESULT FROM "
     "t4_fetch(NULL, 'Z'))",
     V, "closed;open;1:1;2:3;3:4;rows 3;closed|closed;open;rows 0;closed"},
    {"a cursor loop's row count",
     "CREATE OR REPLACE FUNCTION t4_loop_count RETURN VARCHAR2 IS\n"
     "  CURSOR c(p NUMBER) IS SELECT id FROM t4_orders WHERE customer_id = p ORDER BY id;\n"
     "  r VARCHAR2(200);\n"
     "BEGIN\n"
     "  FOR o IN c(20) LOOP\n"
     "    r := r || c%ROWCOUNT || '=' || o.id || ';';\n"
     "  END LOOP;\n"
     "  RETURN r || CASE WHEN c%ISOPEN THEN 'open' ELSE 'closed' END;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_loop_count(NULL, NULL)", V, "1=3;2=5;closed"},
    {"a cursor's attributes in a block with a handler",
     "CREATE OR REPLACE PROCEDURE t4_fetch_log IS\n"
     "  CURSOR c IS SELECT id FROM t4_orders WHERE status = 'B' ORDER BY id;\n"
     "  v NUMBER;\n"
     "  n NUMBER := 0;\n"
     "BEGIN\n"
     "  OPEN c;\n"
     "  LOOP\n"
     "    FETCH c INTO v;\n"
     "    EXIT WHEN c%NOTFOUND;\n"
     "    UPDATE t4_orders SET note = 'seen ' || c%ROWCOUNT WHERE id = v;\n"
     "  END LOOP;\n"
     "  CLOSE c;\n"
     "  UPDATE t4_orders SET id = 1 / 0 WHERE id = 2;\n"
     "EXCEPTION\n"
     "  WHEN ZERO_DIVIDE THEN\n"
     "    NULL;\n"
     "END;\n",
     nullptr,
     "SELECT t4_fetch_log(); SELECT string_agg(id || note, ',' ORDER BY id) FROM t4_orders "
     "WHERE note LIKE 'seen%'",
     V, "2seen 1,6seen 2"},
    {"START WITH ... CONNECT BY",
     "SELECT COUNT(*) FROM t4_nums START WITH n = 1 CONNECT BY PRIOR n = c;", nullptr, "", R,
     "netradus, linia 1: START WITH ... CONNECT BY"},
    {"a handler of a declared exception, and of one PostgreSQL does not know",
     "CREATE OR REPLACE FUNCTION t4_handler RETURN NUMBER IS\n"
     "  my_err EXCEPTION;\n"
     "BEGIN\n"
     "  RETURN 1;\n"
     "EXCEPTION\n"
     "  WHEN my_err THEN\n"
     "    RETURN 2;\n"
     "  WHEN STORAGE_ERROR THEN\n"
     "    RETURN 3;\n"
     "END;\n",
     nullptr, "", R, "netradus, linia 8: WHEN STORAGE_ERROR"},
    {"an insert-only MERGE and an action's WHERE",
     "CREATE OR REPLACE PROCEDURE t4_merge_insert IS\n"
     "BEGIN\n"
     "  MERGE INTO t4_customers t USING t4_orders s ON (t.id = s.customer_id) WHEN NOT MATCHED "
     "THEN INSERT (t.id) VALUES (s.customer_id) WHERE s.amount > 10;\n"
     "END;\n",
     nullptr, "", R,
     "netradus, linia 3: MERGE WHEN NOT MATCHED THEN INSERT ... WHERE\n"
     "netradus, linia 3: MERGE ... WHEN NOT MATCHED THEN INSERT"},
    {"a built-in without a counterpart", "SELECT SOUNDEX(note) FROM t4_orders;", nullptr, "", R,
     "netradus, linia 1: SOUNDEX"},
    {"LEAST of a NULL cap sends to review, SQL%ROWCOUNT after the UPDATE",
     "CREATE OR REPLACE FUNCTION t6_redeem(p_wanted IN NUMBER, p_cap IN NUMBER) RETURN VARCHAR2 "
     "IS\n"
     "  v_grant NUMBER;\n"
     "BEGIN\n"
     "  v_grant := LEAST(p_wanted, 800, p_cap);\n"
     "  IF v_grant IS NULL THEN\n"
     "    RETURN 'review';\n"
     "  END IF;\n"
     "  UPDATE t4_nums SET c = c WHERE n <= v_grant;\n"
     "  RETURN 'granted ' || v_grant || ' rows ' || SQL%ROWCOUNT || ' rest ' || MOD(v_grant, 7)"
     " || ' ' || MOD(v_grant, 0);\n"
     "END;\n",
     nullptr,
     "SELECT (SELECT kxq_result FROM t6_redeem(NULL, 10, NULL)) || ' / ' || kxq_result FROM "
     "t6_redeem(NULL, 10, 12)",
     V, "review / granted 10 rows 10 rest 3 10"},
    {"TO_NUMBER reads its format, VALUE_ERROR catches what it refuses",
     "CREATE OR REPLACE FUNCTION t6_amount(p_text IN VARCHAR2) RETURN VARCHAR2 IS\n"
     "BEGIN\n"
     "  RETURN TO_CHAR(TO_NUMBER(p_text, '9,999.99'), 'FM9990.00');\n"
     "EXCEPTION\n"
     "  WHEN VALUE_ERROR THEN\n"
     "    RETURN 'bad amount';\n"
     "END;\n",
     nullptr,
     "SELECT (SELECT kxq_result FROM t6_amount(NULL, '1,234.5')) || ' / ' || kxq_result FROM "
     "t6_amount(NULL, '12,345.00')",
     V, "1234.50 / bad amount"},
    {"ADD_MONTHS, LAST_DAY and MONTHS_BETWEEN at month ends, FM held",
     "CREATE OR REPLACE FUNCTION t6_renewal(p_start IN DATE) RETURN VARCHAR2 IS\n"
     "BEGIN\n"
     "  RETURN TO_CHAR(ADD_MONTHS(p_start, 1), 'fmDD Month YYYY') || ' / ' ||\n"
     "         TO_CHAR(LAST_DAY(p_start), 'DD') || ' / ' ||\n"
     "         ROUND(MONTHS_BETWEEN(ADD_MONTHS(p_start, 1), p_start + 1), 4);\n"
     "END;\n",
     nullptr, "SELECT kxq_result FROM t6_renewal(NULL, '2024-01-31')", V,
     "29 February 2024 / 31 / .9032"},
    {"LISTAGG of numbers WITHIN GROUP",
     "SELECT LISTAGG(n, ',') WITHIN GROUP (ORDER BY n DESC) FROM t4_nums WHERE n <= 3;", nullptr,
     "", V, "3,2,1"},
    {"days between table columns and added to them",
     "SELECT ROUND(MAX(posted_at) - MIN(posted_at), 6) || ' ' || TO_CHAR(MIN(posted_at) + 1.5, "
     "'YYYY-MM-DD HH24:MI') FROM t5_ledger;",
     nullptr, "", V, "1.322917 2024-05-10 20:00"},
    {"NVL2 by its first argument", "SELECT NVL2(note, 1, 0) FROM t4_orders ORDER BY id DESC;",
     nullptr, "", V, "0"},
    {"a COMMIT",
     "CREATE OR REPLACE PROCEDURE t4_loop IS\n"
     "  v NUMBER := 0;\n"
     "BEGIN\n"
     "  FOR i IN 1..3 LOOP\n"
     "    v := v + i;\n"
     "  END LOOP;\n"
     "  COMMIT;\n"
     "END;\n",
     nullptr, "", R, "netradus, linia 7: <sst_commitstmt>"},
    {"numeric FOR loops, REVERSE, CONTINUE and EXIT",
     "CREATE OR REPLACE FUNCTION t4_for(p NUMBER) RETURN VARCHAR2 IS\n"
     "  r VARCHAR2(200);\n"
     "  i VARCHAR2(5) := 'x';\n"
     "BEGIN\n"
     "  FOR i IN 1..p LOOP\n"
     "    CONTINUE WHEN i = 2;\n"
     "    r := r || i || '/' || (i / 2) || ',';\n"
     "  END LOOP;\n"
     "  FOR i IN REVERSE 1..2.5 LOOP\n"
     "    r := r || '-' || i;\n"
     "    EXIT WHEN i < 2;\n"
     "  END LOOP;\n"
     "  FOR k IN 3..1 LOOP\n"
     "    r := r || 'never';\n"
     "  END LOOP;\n"
     "  FOR k IN (p + 2)..7 LOOP\n"
     "    r := r || '+' || k;\n"
     "  END LOOP;\n"
     "  RETURN r || i;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t4_for(NULL, '4')", V, "1/.5,3/1.5,4/2,-3-2-1+6+7x"},
    {"a local routine and a record type",
     "CREATE OR REPLACE PROCEDURE t4_local IS\n"
     "  TYPE t_rec IS RECORD (a NUMBER);\n"
     "  FUNCTION inner_f RETURN NUMBER IS BEGIN RETURN 1; END;\n"
     "BEGIN\n"
     "  NULL;\n"
     "END;\n",
     nullptr, "", R,
     "netradus, linia 2: TYPE (RECORD, REF CURSOR)\n"
     "netradus, linia 3: FUNCTION inner_f declarata local"},
    {"a package body's initialisation",
     "CREATE OR REPLACE PACKAGE t4_init IS\n"
     "  g NUMBER;\n"
     "END t4_init;\n",
     "CREATE OR REPLACE PACKAGE BODY t4_init IS\n"
     "BEGIN\n"
     "  g := 1;\n"
     "END t4_init;\n",
     "", R, "netradus, linia 1: BEGIN ... END t4_init (pachet)"},
};

class OraToPGTranslationTable : public OraToPGProgramFixture
{
protected:
    // kxq-ora2pg on the row's source.
    TTranslated Translate(const TOracleResultRow &row)
    {
        QStringList arguments;
        if (row.Body) {
            const QString name = QString::fromLatin1(row.Oracle)
                                     .section(QStringLiteral("PACKAGE "), 1)
                                     .section(u' ', 0, 0);
            arguments << QStringLiteral("--package") << name
                      << WriteSource(QStringLiteral("header.sql"), row.Oracle)
                      << WriteSource(QStringLiteral("body.sql"), row.Body);
        } else {
            arguments << WriteSource(QStringLiteral("source.sql"), row.Oracle);
        }
        return Ora2Pg(arguments);
    }

    // Each row translated, loaded and called in a transaction rolled back after it.
    template<size_t N>
    void CheckRows(const TOracleResultRow (&rows)[N])
    {
        Run(QStringLiteral("SET check_function_bodies = on"));
        for (const TOracleResultRow &row : rows) {
            SCOPED_TRACE(row.Name);
            const TTranslated translated = Translate(row);
            const QString expected = QString::fromUtf8(row.Expected);
            switch (row.Outcome) {
            case TOutcome::Reported:
                EXPECT_EQ(translated.ExitCode, 3);
                EXPECT_EQ(translated.Errors.join(u'\n'), expected)
                    << translated.Output.toStdString();
                break;
            case TOutcome::Refused:
                EXPECT_EQ(translated.ExitCode, 1);
                EXPECT_EQ(translated.Errors.join(u'\n'), expected);
                break;
            case TOutcome::Value: {
                EXPECT_EQ(translated.ExitCode, 0) << translated.Errors.join(u'\n').toStdString();
                Run(QStringLiteral("BEGIN"));
                QString value = Run(translated.Output);
                if (*row.Call)
                    value = value.startsWith(u"<error") ? value : Run(QString::fromUtf8(row.Call));
                Run(QStringLiteral("ROLLBACK"));
                EXPECT_EQ(CanonicalValue(value), expected) << translated.Output.toStdString();
                break;
            }
            }
        }
    }
};

} // namespace

TEST_F(OraToPGTranslationTable, EveryRowTranslatesToOraclesValueOrIsReported)
{
    StartAgent();
    ASSERT_EQ(Run(QString::fromLatin1(kOracleTables)), QString());
    CheckRows(kRows);
}

namespace {

const char *const kAtomicityTables = "CREATE TEMP TABLE t7_rows(id int PRIMARY KEY, note varchar);"
                                     "INSERT INTO t7_rows VALUES (1, 'one');"
                                     "CREATE TEMP TABLE t7_a(id int, name varchar);"
                                     "INSERT INTO t7_a VALUES (1, 'a1'), (2, 'a2'), (3, 'a3');"
                                     "CREATE TEMP TABLE t7_b(id int, a_id int, x int);"
                                     "INSERT INTO t7_b VALUES (10, 1, 5), (11, 1, 6), (12, 2, 7);"
                                     "CREATE TEMP TABLE t7_c(id int, b_id int);"
                                     "INSERT INTO t7_c VALUES (100, 10), (101, 12);"
                                     "CREATE TEMP TABLE t7_d(id int, v int);"
                                     "INSERT INTO t7_d VALUES (1, 5), (2, 7), (3, 9);";

// What each procedure leaves in t7_rows, which holds 1:one before it.
#define KX_T7_ROWS "SELECT string_agg(id || ':' || note, ',' ORDER BY id) FROM t7_rows"
// The rows of a view of two or three ids: a NULL second one as "-", a NULL third left out.
#define KX_T7_VIEW                                                                                 \
    "SELECT string_agg(concat_ws(':', aid, coalesce(bid::text, '-'), cid), ',' ORDER BY aid, "     \
    "bid) FROM t7_v"

// Blocks with handlers: Oracle undoes only the failing statement, keeps the block's earlier work,
// then runs the handler; the expected rows are Oracle's.
const TOracleResultRow kHandlerRows[] = {
    {"the failing statement first",
     "CREATE OR REPLACE PROCEDURE t7_first IS\n"
     "BEGIN\n"
     "  INSERT INTO t7_rows (id, note) VALUES (1, 'dup');\n"
     "  INSERT INTO t7_rows (id, note) VALUES (2, 'two');\n"
     "EXCEPTION\n"
     "  WHEN DUP_VAL_ON_INDEX THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (9, 'dup');\n"
     "END;\n",
     nullptr, "SELECT t7_first(); " KX_T7_ROWS, V, "1:one,9:dup"},
    {"the failing statement last",
     "CREATE OR REPLACE PROCEDURE t7_last IS\n"
     "BEGIN\n"
     "  INSERT INTO t7_rows (id, note) VALUES (2, 'two');\n"
     "  UPDATE t7_rows SET note = 'uno' WHERE id = 1;\n"
     "  INSERT INTO t7_rows (id, note) VALUES (1, 'dup');\n"
     "EXCEPTION\n"
     "  WHEN DUP_VAL_ON_INDEX THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (9, 'dup');\n"
     "END;\n",
     nullptr, "SELECT t7_last(); " KX_T7_ROWS, V, "1:uno,2:two,9:dup"},
    {"a WHILE loop's statement fails in its third round",
     "CREATE OR REPLACE PROCEDURE t7_loop IS\n"
     "  v NUMBER := 2;\n"
     "BEGIN\n"
     "  WHILE v < 6 LOOP\n"
     "    INSERT INTO t7_rows (id, note) VALUES (CASE WHEN v = 4 THEN 1 ELSE v END, 'w');\n"
     "    v := v + 1;\n"
     "  END LOOP;\n"
     "EXCEPTION\n"
     "  WHEN OTHERS THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (9, 'at ' || v);\n"
     "END;\n",
     nullptr, "SELECT t7_loop(); " KX_T7_ROWS, V, "1:one,2:w,3:w,9:at 4"},
    {"a WHILE loop's condition fails in its third round",
     "CREATE OR REPLACE PROCEDURE t7_while IS\n"
     "  v NUMBER := 2;\n"
     "BEGIN\n"
     "  WHILE 10 / (4 - v) > 0 LOOP\n"
     "    INSERT INTO t7_rows (id, note) VALUES (v, 'w');\n"
     "    v := v + 1;\n"
     "  END LOOP;\n"
     "EXCEPTION\n"
     "  WHEN ZERO_DIVIDE THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (9, 'zero');\n"
     "END;\n",
     nullptr, "SELECT t7_while(); " KX_T7_ROWS, V, "1:one,2:w,3:w,9:zero"},
    {"a cursor loop's statement fails in its second row",
     "CREATE OR REPLACE PROCEDURE t7_cursor IS\n"
     "BEGIN\n"
     "  FOR r IN (SELECT id FROM t7_a ORDER BY id) LOOP\n"
     "    INSERT INTO t7_rows (id, note) VALUES (CASE r.id WHEN 2 THEN 1 ELSE r.id + 10 END, "
     "'c');\n"
     "  END LOOP;\n"
     "EXCEPTION\n"
     "  WHEN DUP_VAL_ON_INDEX THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (9, 'dup');\n"
     "END;\n",
     nullptr, "SELECT t7_cursor(); " KX_T7_ROWS, V, "1:one,9:dup,11:c"},
    {"a SELECT INTO without rows after a change",
     "CREATE OR REPLACE FUNCTION t7_read RETURN VARCHAR2 IS\n"
     "  v VARCHAR2(20);\n"
     "BEGIN\n"
     "  INSERT INTO t7_rows (id, note) VALUES (2, 'two');\n"
     "  SELECT note INTO v FROM t7_rows WHERE id = 99;\n"
     "  RETURN v;\n"
     "EXCEPTION\n"
     "  WHEN NO_DATA_FOUND THEN\n"
     "    RETURN 'none';\n"
     "END;\n",
     nullptr,
     "CREATE TEMP TABLE t7_out AS SELECT KXQ_RESULT r FROM t7_read(NULL, NULL); SELECT r || '/' "
     "|| (" KX_T7_ROWS ") FROM t7_out",
     V, "none/1:one,2:two"},
    {"a nested block's handler catches, the outer block goes on",
     "CREATE OR REPLACE PROCEDURE t7_nested IS\n"
     "BEGIN\n"
     "  INSERT INTO t7_rows (id, note) VALUES (2, 'outer');\n"
     "  BEGIN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (3, 'inner');\n"
     "    INSERT INTO t7_rows (id, note) VALUES (1, 'dup');\n"
     "    INSERT INTO t7_rows (id, note) VALUES (4, 'skipped');\n"
     "  EXCEPTION\n"
     "    WHEN DUP_VAL_ON_INDEX THEN\n"
     "      INSERT INTO t7_rows (id, note) VALUES (5, 'inner handler');\n"
     "  END;\n"
     "  INSERT INTO t7_rows (id, note) VALUES (6, 'after');\n"
     "EXCEPTION\n"
     "  WHEN OTHERS THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (9, 'outer handler');\n"
     "END;\n",
     nullptr, "SELECT t7_nested(); " KX_T7_ROWS, V,
     "1:one,2:outer,3:inner,5:inner handler,6:after"},
    {"a nested handler logs and raises again, the outer handler catches",
     "CREATE OR REPLACE PROCEDURE t7_reraise IS\n"
     "BEGIN\n"
     "  INSERT INTO t7_rows (id, note) VALUES (2, 'outer');\n"
     "  BEGIN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (3, 'inner');\n"
     "    INSERT INTO t7_rows (id, note) VALUES (1, 'dup');\n"
     "  EXCEPTION\n"
     "    WHEN DUP_VAL_ON_INDEX THEN\n"
     "      INSERT INTO t7_rows (id, note) VALUES (5, 'logged');\n"
     "      RAISE;\n"
     "  END;\n"
     "  INSERT INTO t7_rows (id, note) VALUES (6, 'skipped');\n"
     "EXCEPTION\n"
     "  WHEN DUP_VAL_ON_INDEX THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (9, SQLCODE);\n"
     "END;\n",
     nullptr, "SELECT t7_reraise(); " KX_T7_ROWS, V, "1:one,2:outer,3:inner,5:logged,9:-1"},
    {"a nested handler that does not name the error passes it on",
     "CREATE OR REPLACE PROCEDURE t7_passed IS\n"
     "BEGIN\n"
     "  INSERT INTO t7_rows (id, note) VALUES (2, 'outer');\n"
     "  BEGIN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (3, 'inner');\n"
     "    INSERT INTO t7_rows (id, note) VALUES (1, 'dup');\n"
     "  EXCEPTION\n"
     "    WHEN NO_DATA_FOUND THEN\n"
     "      INSERT INTO t7_rows (id, note) VALUES (5, 'not this one');\n"
     "  END;\n"
     "EXCEPTION\n"
     "  WHEN OTHERS THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (9, SQLCODE);\n"
     "END;\n",
     nullptr, "SELECT t7_passed(); " KX_T7_ROWS, V, "1:one,2:outer,3:inner,9:-1"},
    {"a handler that changes data reads the application error",
     "CREATE OR REPLACE PROCEDURE t7_app IS\n"
     "BEGIN\n"
     "  INSERT INTO t7_rows (id, note) VALUES (2, 'two');\n"
     "  RAISE_APPLICATION_ERROR(-20042, 'stop here');\n"
     "  INSERT INTO t7_rows (id, note) VALUES (3, 'skipped');\n"
     "EXCEPTION\n"
     "  WHEN OTHERS THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (9, SQLERRM);\n"
     "    IF SQLCODE = -20042 THEN\n"
     "      UPDATE t7_rows SET note = 'code ' || SQLCODE WHERE id = 2;\n"
     "    END IF;\n"
     "END;\n",
     nullptr, "SELECT t7_app(); " KX_T7_ROWS, V, "1:one,2:code -20042,9:ORA-20042: stop here"},
    {"an error no handler names leaves the call, undone whole",
     "CREATE OR REPLACE PROCEDURE t7_unnamed IS\n"
     "BEGIN\n"
     "  INSERT INTO t7_rows (id, note) VALUES (2, 'two');\n"
     "  RAISE_APPLICATION_ERROR(-20001, 'out');\n"
     "EXCEPTION\n"
     "  WHEN NO_DATA_FOUND THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (9, 'no');\n"
     "END;\n",
     nullptr,
     "DO $$ BEGIN PERFORM t7_unnamed(); EXCEPTION WHEN OTHERS THEN INSERT INTO t7_rows VALUES "
     "(9, SQLSTATE || ' ' || SQLERRM); END $$; " KX_T7_ROWS,
     V, "1:one,9:P0001 ORA-20001: out"},
    {"declared exceptions, each caught by its own name",
     "CREATE OR REPLACE PROCEDURE t7_named(p NUMBER) IS\n"
     "  e_first EXCEPTION;\n"
     "  e_second EXCEPTION;\n"
     "BEGIN\n"
     "  INSERT INTO t7_rows (id, note) VALUES (2, 'two');\n"
     "  IF p = 1 THEN\n"
     "    RAISE e_first;\n"
     "  END IF;\n"
     "  RAISE e_second;\n"
     "EXCEPTION\n"
     "  WHEN e_first THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (9, 'first');\n"
     "  WHEN e_second THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (9, 'second');\n"
     "END;\n",
     nullptr, "SELECT t7_named(2); " KX_T7_ROWS, V, "1:one,2:two,9:second"},
    {"a package global set before the error keeps its value for the handler",
     "CREATE OR REPLACE PACKAGE t7_pkg IS\n"
     "  g_step NUMBER := 0;\n"
     "  FUNCTION run RETURN NUMBER;\n"
     "END t7_pkg;\n",
     "CREATE OR REPLACE PACKAGE BODY t7_pkg IS\n"
     "  FUNCTION run RETURN NUMBER IS\n"
     "    v NUMBER;\n"
     "  BEGIN\n"
     "    g_step := 1;\n"
     "    v := 1 / 0;\n"
     "    RETURN v;\n"
     "  EXCEPTION\n"
     "    WHEN ZERO_DIVIDE THEN\n"
     "      RETURN g_step;\n"
     "  END;\n"
     "END t7_pkg;\n",
     "SELECT KXQ_RESULT FROM t7_pkg_run(NULL, NULL)", V, "1"},
    {"a handler block that changes no data stays PostgreSQL's own",
     "CREATE OR REPLACE FUNCTION t7_plain(p NUMBER) RETURN NUMBER IS\n"
     "BEGIN\n"
     "  RETURN 10 / p;\n"
     "EXCEPTION\n"
     "  WHEN ZERO_DIVIDE THEN\n"
     "    RETURN -1;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t7_plain(NULL, 0)", V, "-1"},
    // A called routine's work before its error is undone with the call's own sub-block, where
    // Oracle keeps it for the caller's handler.
    {"a caller's handler after a routine that changes data",
     "CREATE OR REPLACE PROCEDURE t7_inner IS\n"
     "BEGIN\n"
     "  INSERT INTO t7_rows (id, note) VALUES (3, 'inner');\n"
     "  INSERT INTO t7_rows (id, note) VALUES (1, 'dup');\n"
     "EXCEPTION\n"
     "  WHEN DUP_VAL_ON_INDEX THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (4, 'logged');\n"
     "    RAISE;\n"
     "END;\n"
     "/\n"
     "CREATE OR REPLACE PROCEDURE t7_caller IS\n"
     "BEGIN\n"
     "  INSERT INTO t7_rows (id, note) VALUES (2, 'caller');\n"
     "  t7_inner;\n"
     "EXCEPTION\n"
     "  WHEN DUP_VAL_ON_INDEX THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (9, SQLCODE);\n"
     "END;\n",
     nullptr, "", R,
     "netradus, linia 14: apelul T7_INNER intr-un bloc cu handler (ce schimba rutina inainte de "
     "o eroare a ei s-ar anula)"},
};

// Routines a caller's handler block calls. t7_add fails, if at all, before its one change;
// t7_two fails after its first; t7_audit is a function whose change is its first step.
#define KX_T7_ADD                                                                                  \
    "CREATE OR REPLACE PROCEDURE t7_add(p_id NUMBER, p_note VARCHAR2) IS\n"                        \
    "BEGIN\n"                                                                                      \
    "  IF p_id IS NULL THEN\n"                                                                     \
    "    RAISE_APPLICATION_ERROR(-20010, 'no id');\n"                                              \
    "  END IF;\n"                                                                                  \
    "  INSERT INTO t7_rows (id, note) VALUES (p_id, p_note);\n"                                    \
    "END;\n"                                                                                       \
    "/\n"
#define KX_T7_TWO                                                                                  \
    "CREATE OR REPLACE PROCEDURE t7_two(p_id NUMBER) IS\n"                                         \
    "BEGIN\n"                                                                                      \
    "  INSERT INTO t7_rows (id, note) VALUES (p_id, 'helper');\n"                                  \
    "  INSERT INTO t7_rows (id, note) VALUES (1, 'dup');\n"                                        \
    "END;\n"                                                                                       \
    "/\n"
#define KX_T7_AUDIT                                                                                \
    "CREATE OR REPLACE FUNCTION t7_audit(p_id NUMBER) RETURN NUMBER IS\n"                          \
    "BEGIN\n"                                                                                      \
    "  INSERT INTO t7_rows (id, note) VALUES (p_id, 'audit');\n"                                   \
    "  RETURN p_id;\n"                                                                             \
    "END;\n"                                                                                       \
    "/\n"
// A function's value and the rows it leaves.
#define KX_T7_RESULT_ROWS(call)                                                                    \
    "CREATE TEMP TABLE t7_out AS SELECT KXQ_RESULT r FROM " call "; SELECT r || '/' || "           \
    "(" KX_T7_ROWS ") FROM t7_out"

// Calls of routines that change data, in a block with a handler. Oracle keeps what a routine
// changed before an error it lets out; the call's sub-block gives that only when the routine
// leaves nothing when it fails. The expected rows are Oracle's.
const TOracleResultRow kCallRows[] = {
    {"built-ins of their own syntax are no routine calls",
     "CREATE OR REPLACE PROCEDURE t7_caller(p VARCHAR2) IS\n"
     "  v VARCHAR2(40);\n"
     "BEGIN\n"
     "  INSERT INTO t7_rows (id, note) VALUES (2, 'caller');\n"
     "  v := TRIM(p) || '/' || EXTRACT(YEAR FROM DATE '2024-03-05') || '/' || "
     "CAST(' 7' AS NUMBER);\n"
     "  INSERT INTO t7_rows (id, note) VALUES (3, v);\n"
     "  INSERT INTO t7_rows (id, note) VALUES (1, 'dup');\n"
     "EXCEPTION\n"
     "  WHEN DUP_VAL_ON_INDEX THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (9, TRIM('  handler '));\n"
     "END;\n",
     nullptr, "SELECT t7_caller('  x  '); " KX_T7_ROWS, V, "1:one,2:caller,3:x/2024/7,9:handler"},
    {"a routine that fails before its change",
     KX_T7_ADD "CREATE OR REPLACE PROCEDURE t7_caller IS\n"
               "BEGIN\n"
               "  INSERT INTO t7_rows (id, note) VALUES (2, 'caller');\n"
               "  t7_add(NULL, 'no id');\n"
               "  INSERT INTO t7_rows (id, note) VALUES (4, 'skipped');\n"
               "EXCEPTION\n"
               "  WHEN OTHERS THEN\n"
               "    t7_add(9, SQLERRM);\n"
               "END;\n",
     nullptr, "SELECT t7_caller(); " KX_T7_ROWS, V, "1:one,2:caller,9:ORA-20010: no id"},
    {"a routine's work stays when a later statement fails",
     KX_T7_ADD "CREATE OR REPLACE PROCEDURE t7_caller IS\n"
               "BEGIN\n"
               "  INSERT INTO t7_rows (id, note) VALUES (2, 'caller');\n"
               "  t7_add(3, 'added');\n"
               "  t7_add(1, 'dup');\n"
               "  INSERT INTO t7_rows (id, note) VALUES (4, 'skipped');\n"
               "EXCEPTION\n"
               "  WHEN DUP_VAL_ON_INDEX THEN\n"
               "    INSERT INTO t7_rows (id, note) VALUES (9, 'handler');\n"
               "END;\n",
     nullptr, "SELECT t7_caller(); " KX_T7_ROWS, V, "1:one,2:caller,3:added,9:handler"},
    {"a routine that catches every error itself",
     "CREATE OR REPLACE PROCEDURE t7_safe IS\n"
     "BEGIN\n"
     "  INSERT INTO t7_rows (id, note) VALUES (3, 'safe');\n"
     "  INSERT INTO t7_rows (id, note) VALUES (1, 'dup');\n"
     "EXCEPTION\n"
     "  WHEN OTHERS THEN\n"
     "    NULL;\n"
     "END;\n"
     "/\n"
     "CREATE OR REPLACE PROCEDURE t7_caller IS\n"
     "BEGIN\n"
     "  INSERT INTO t7_rows (id, note) VALUES (2, 'caller');\n"
     "  t7_safe;\n"
     "  INSERT INTO t7_rows (id, note) VALUES (1, 'dup');\n"
     "EXCEPTION\n"
     "  WHEN DUP_VAL_ON_INDEX THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (9, 'handler');\n"
     "END;\n",
     nullptr, "SELECT t7_caller(); " KX_T7_ROWS, V, "1:one,2:caller,3:safe,9:handler"},
    {"nested calls, each failing before its change",
     KX_T7_ADD "CREATE OR REPLACE PROCEDURE t7_outer(p_id NUMBER) IS\n"
               "BEGIN\n"
               "  IF p_id > 100 THEN\n"
               "    RAISE_APPLICATION_ERROR(-20011, 'too big');\n"
               "  END IF;\n"
               "  t7_add(p_id, 'outer');\n"
               "END;\n"
               "/\n"
               "CREATE OR REPLACE PROCEDURE t7_caller IS\n"
               "BEGIN\n"
               "  t7_outer(3);\n"
               "  t7_outer(1);\n"
               "EXCEPTION\n"
               "  WHEN DUP_VAL_ON_INDEX THEN\n"
               "    INSERT INTO t7_rows (id, note) VALUES (9, 'handler');\n"
               "END;\n",
     nullptr, "SELECT t7_caller(); " KX_T7_ROWS, V, "1:one,3:outer,9:handler"},
    {"a function that changes data, assigned before an error",
     KX_T7_AUDIT "CREATE OR REPLACE FUNCTION t7_use RETURN VARCHAR2 IS\n"
                 "  v NUMBER;\n"
                 "BEGIN\n"
                 "  v := t7_audit(5);\n"
                 "  v := v / 0;\n"
                 "  RETURN 'ok';\n"
                 "EXCEPTION\n"
                 "  WHEN ZERO_DIVIDE THEN\n"
                 "    RETURN 'caught ' || v;\n"
                 "END;\n",
     nullptr, KX_T7_RESULT_ROWS("t7_use(NULL, NULL)"), V, "caught 5/1:one,5:audit"},
    {"a function that fails at its change",
     KX_T7_AUDIT "CREATE OR REPLACE FUNCTION t7_use RETURN VARCHAR2 IS\n"
                 "  v NUMBER;\n"
                 "BEGIN\n"
                 "  INSERT INTO t7_rows (id, note) VALUES (2, 'caller');\n"
                 "  v := t7_audit(1);\n"
                 "  RETURN 'ok';\n"
                 "EXCEPTION\n"
                 "  WHEN DUP_VAL_ON_INDEX THEN\n"
                 "    RETURN 'dup';\n"
                 "END;\n",
     nullptr, KX_T7_RESULT_ROWS("t7_use(NULL, NULL)"), V, "dup/1:one,2:caller"},
    {"a DML statement is undone with what the function it calls changed",
     KX_T7_AUDIT "CREATE OR REPLACE PROCEDURE t7_caller IS\n"
                 "BEGIN\n"
                 "  INSERT INTO t7_rows (id, note) VALUES (2, 'caller');\n"
                 "  INSERT INTO t7_d (id, v) VALUES (t7_audit(4), 1 / 0);\n"
                 "EXCEPTION\n"
                 "  WHEN ZERO_DIVIDE THEN\n"
                 "    INSERT INTO t7_rows (id, note) VALUES (9, 'handler');\n"
                 "END;\n",
     nullptr, "SELECT t7_caller(); " KX_T7_ROWS, V, "1:one,2:caller,9:handler"},
    {"routines defined after their caller, one called by its bare name",
     "CREATE OR REPLACE FUNCTION t7_use RETURN VARCHAR2 IS\n"
     "  v NUMBER;\n"
     "BEGIN\n"
     "  v := t7_next;\n"
     "  t7_add(v + 1, 'added');\n"
     "  v := v / 0;\n"
     "  RETURN 'ok';\n"
     "EXCEPTION\n"
     "  WHEN ZERO_DIVIDE THEN\n"
     "    RETURN 'caught ' || v;\n"
     "END;\n"
     "/\n"
     "CREATE OR REPLACE FUNCTION t7_next RETURN NUMBER IS\n"
     "BEGIN\n"
     "  INSERT INTO t7_rows (id, note) VALUES (5, 'next');\n"
     "  RETURN 5;\n"
     "END;\n"
     "/\n" KX_T7_ADD,
     nullptr, KX_T7_RESULT_ROWS("t7_use(NULL, NULL)"), V, "caught 5/1:one,5:next,6:added"},
    {"a value that its target may refuse after the call",
     KX_T7_AUDIT "CREATE OR REPLACE PROCEDURE t7_out(p_id NUMBER, p_note OUT VARCHAR2) IS\n"
                 "BEGIN\n"
                 "  INSERT INTO t7_rows (id, note) VALUES (p_id, 'out');\n"
                 "END;\n"
                 "/\n"
                 "CREATE OR REPLACE PROCEDURE t7_caller IS\n"
                 "  v_short VARCHAR2(3);\n"
                 "  v_sure NUMBER NOT NULL := 0;\n"
                 "BEGIN\n"
                 "  t7_out(2, v_short);\n"
                 "  v_sure := t7_audit(3);\n"
                 "EXCEPTION\n"
                 "  WHEN OTHERS THEN\n"
                 "    INSERT INTO t7_rows (id, note) VALUES (9, 'handler');\n"
                 "END;\n",
     nullptr, "", R,
     "netradus, linia 16: apelul T7_OUT urmat de un pas ce poate esua, intr-un bloc cu handler (ce "
     "schimba rutina s-ar anula la o eroare de dupa apel)\n"
     "netradus, linia 17: apelul T7_AUDIT urmat de un pas ce poate esua, intr-un bloc cu handler "
     "(ce schimba rutina s-ar anula la o eroare de dupa apel)"},
    {"a routine that fails after its change",
     KX_T7_TWO "CREATE OR REPLACE PROCEDURE t7_caller IS\n"
               "BEGIN\n"
               "  INSERT INTO t7_rows (id, note) VALUES (2, 'caller');\n"
               "  t7_two(3);\n"
               "EXCEPTION\n"
               "  WHEN OTHERS THEN\n"
               "    INSERT INTO t7_rows (id, note) VALUES (9, 'handler');\n"
               "END;\n",
     nullptr, "", R,
     "netradus, linia 10: apelul T7_TWO intr-un bloc cu handler (ce schimba rutina inainte de o "
     "eroare a ei s-ar anula)"},
    {"a function whose RETURN may refuse its value after its change",
     "CREATE OR REPLACE FUNCTION t7_text(p_id NUMBER) RETURN NUMBER IS\n"
     "  v_text VARCHAR2(10) := 'ten';\n"
     "BEGIN\n"
     "  INSERT INTO t7_rows (id, note) VALUES (p_id, 'text');\n"
     "  RETURN v_text;\n"
     "END;\n"
     "/\n"
     "CREATE OR REPLACE PROCEDURE t7_caller IS\n"
     "  v NUMBER;\n"
     "BEGIN\n"
     "  v := t7_text(3);\n"
     "EXCEPTION\n"
     "  WHEN OTHERS THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (9, 'handler');\n"
     "END;\n",
     nullptr, "", R,
     "netradus, linia 11: apelul T7_TEXT intr-un bloc cu handler (ce schimba rutina inainte de o "
     "eroare a ei s-ar anula)"},
    {"a routine that calls one failing after its change",
     KX_T7_TWO "CREATE OR REPLACE PROCEDURE t7_mid IS\n"
               "BEGIN\n"
               "  IF 1 = 1 THEN\n"
               "    t7_two(3);\n"
               "  END IF;\n"
               "END;\n"
               "/\n"
               "CREATE OR REPLACE PROCEDURE t7_caller IS\n"
               "BEGIN\n"
               "  t7_mid;\n"
               "EXCEPTION\n"
               "  WHEN OTHERS THEN\n"
               "    INSERT INTO t7_rows (id, note) VALUES (9, 'handler');\n"
               "END;\n",
     nullptr, "", R,
     "netradus, linia 16: apelul T7_MID intr-un bloc cu handler (ce schimba rutina inainte de o "
     "eroare a ei s-ar anula)"},
    {"a routine whose handler logs and raises again, changing nothing before",
     "CREATE OR REPLACE PROCEDURE t7_logs IS\n"
     "  v NUMBER;\n"
     "BEGIN\n"
     "  v := 1 / 0;\n"
     "EXCEPTION\n"
     "  WHEN OTHERS THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (3, 'logged');\n"
     "    RAISE;\n"
     "END;\n"
     "/\n"
     "CREATE OR REPLACE PROCEDURE t7_caller IS\n"
     "BEGIN\n"
     "  t7_logs;\n"
     "EXCEPTION\n"
     "  WHEN OTHERS THEN\n"
     "    INSERT INTO t7_rows (id, note) VALUES (9, 'handler');\n"
     "END;\n",
     nullptr, "", R,
     "netradus, linia 13: apelul T7_LOGS intr-un bloc cu handler (ce schimba rutina inainte de o "
     "eroare a ei s-ar anula)"},
    {"calls in declarations: a routine's own, a nested block's",
     KX_T7_AUDIT "CREATE OR REPLACE PROCEDURE t7_decl IS\n"
                 "  v NUMBER := t7_audit(3);\n"
                 "BEGIN\n"
                 "  v := v / 0;\n"
                 "END;\n"
                 "/\n"
                 "CREATE OR REPLACE PROCEDURE t7_caller IS\n"
                 "BEGIN\n"
                 "  DECLARE\n"
                 "    w NUMBER := t7_audit(4);\n"
                 "  BEGIN\n"
                 "    NULL;\n"
                 "  END;\n"
                 "  t7_decl;\n"
                 "EXCEPTION\n"
                 "  WHEN OTHERS THEN\n"
                 "    INSERT INTO t7_rows (id, note) VALUES (9, 'handler');\n"
                 "END;\n",
     nullptr, "", R,
     "netradus, linia 15: apelul T7_AUDIT urmat de un pas ce poate esua, intr-un bloc cu handler "
     "(ce schimba rutina s-ar anula la o eroare de dupa apel)\n"
     "netradus, linia 20: apelul T7_DECL intr-un bloc cu handler (ce schimba rutina inainte de o "
     "eroare a ei s-ar anula)"},
    {"a function that changes data in a condition",
     KX_T7_AUDIT "CREATE OR REPLACE PROCEDURE t7_caller IS\n"
                 "BEGIN\n"
                 "  IF t7_audit(3) > 2 THEN\n"
                 "    INSERT INTO t7_rows (id, note) VALUES (1, 'dup');\n"
                 "  END IF;\n"
                 "  WHILE t7_audit(4) < 0 LOOP\n"
                 "    NULL;\n"
                 "  END LOOP;\n"
                 "EXCEPTION\n"
                 "  WHEN OTHERS THEN\n"
                 "    INSERT INTO t7_rows (id, note) VALUES (9, 'handler');\n"
                 "END;\n",
     nullptr, "", R,
     "netradus, linia 9: apelul T7_AUDIT urmat de un pas ce poate esua, intr-un bloc cu handler "
     "(ce schimba rutina s-ar anula la o eroare de dupa apel)\n"
     "netradus, linia 12: apelul T7_AUDIT urmat de un pas ce poate esua, intr-un bloc cu handler "
     "(ce schimba rutina s-ar anula la o eroare de dupa apel)"},
    {"a function that changes data in a query",
     KX_T7_AUDIT "CREATE OR REPLACE FUNCTION t7_use RETURN NUMBER IS\n"
                 "  v NUMBER;\n"
                 "BEGIN\n"
                 "  SELECT t7_audit(3) INTO v FROM dual;\n"
                 "  RETURN v;\n"
                 "END;\n",
     nullptr, "", R,
     "netradus, linia 10: functia T7_AUDIT, care schimba date, intr-o interogare (Oracle o "
     "refuza: ORA-14551)"},
};

// Old-style outer joins as ANSI joins, with the rows Oracle returns.
const TOracleResultRow kOuterJoinRows[] = {
    {"a table marked on its join column",
     "CREATE OR REPLACE VIEW t7_v AS SELECT a.id aid, b.id bid, NULL cid FROM t7_a a, t7_b b "
     "WHERE a.id = b.a_id (+);",
     nullptr, KX_T7_VIEW, V, "1:10,1:11,2:12,3:-"},
    {"a marked filter joins, it does not filter",
     "CREATE OR REPLACE VIEW t7_v AS SELECT a.id aid, b.id bid, NULL cid FROM t7_a a, t7_b b "
     "WHERE a.id = b.a_id (+) AND b.x (+) = 5;",
     nullptr, KX_T7_VIEW, V, "1:10,2:-,3:-"},
    {"the mark on the left, a filter of the kept table",
     "CREATE OR REPLACE VIEW t7_v AS SELECT a.id aid, b.id bid, NULL cid FROM t7_a a, t7_b b "
     "WHERE b.a_id (+) = a.id AND a.id < 3;",
     nullptr, KX_T7_VIEW, V, "1:10,1:11,2:12"},
    {"an unmarked filter of the marked table",
     "CREATE OR REPLACE VIEW t7_v AS SELECT a.id aid, b.id bid, NULL cid FROM t7_a a, t7_b b "
     "WHERE a.id = b.a_id (+) AND b.x = 5;",
     nullptr, KX_T7_VIEW, V, "1:10"},
    {"a chain of two marked tables",
     "CREATE OR REPLACE VIEW t7_v AS SELECT a.id aid, b.id bid, c.id cid FROM t7_a a, t7_b b, "
     "t7_c c WHERE a.id = b.a_id (+) AND b.id = c.b_id (+);",
     nullptr, KX_T7_VIEW, V, "1:10:100,1:11,2:12:101,3:-"},
    {"another table of the FROM list stays crossed and filtered",
     "CREATE OR REPLACE VIEW t7_v AS SELECT a.id aid, b.id bid, NULL cid FROM t7_d d, t7_a a, "
     "t7_b b WHERE a.id = b.a_id (+) AND d.id = a.id AND d.v > 5;",
     nullptr, KX_T7_VIEW, V, "2:12,3:-"},
    {"a table marked towards two others",
     "CREATE OR REPLACE VIEW t7_v AS SELECT a.id aid, b.id bid, NULL cid FROM t7_a a, t7_d d, "
     "t7_b b WHERE a.id = d.id AND b.a_id (+) = a.id AND b.x (+) = d.v;",
     nullptr, KX_T7_VIEW, V, "1:10,2:12,3:-"},
    {"a marked column compared with a parameter",
     "CREATE OR REPLACE FUNCTION t7_over(p_x NUMBER) RETURN VARCHAR2 IS\n"
     "  s VARCHAR2(100);\n"
     "BEGIN\n"
     "  FOR r IN (SELECT a.id aid, b.id bid FROM t7_a a, t7_b b WHERE a.id = b.a_id (+) AND "
     "b.x (+) > p_x ORDER BY a.id, b.id) LOOP\n"
     "    s := s || r.aid || ':' || r.bid || ',';\n"
     "  END LOOP;\n"
     "  RETURN s;\n"
     "END;\n",
     nullptr, "SELECT KXQ_RESULT FROM t7_over(NULL, 5)", V, "1:11,2:12,3:,"},
    {"a mark in an OR",
     "SELECT COUNT(*) FROM t7_a a, t7_b b WHERE a.id = b.a_id (+) OR b.x (+) = 5;", nullptr, "", R,
     "netradus, linia 1: (+) intr-o conditie cu OR: a.id = b.a_id OR b.x = 5"},
    {"marks on both sides", "SELECT COUNT(*) FROM t7_a a, t7_b b WHERE a.id (+) = b.a_id (+);",
     nullptr, "", R,
     "netradus, linia 1: (+) pe coloanele a doua tabele in aceeasi conditie: a.id = b.a_id"},
    {"two tables marked towards each other",
     "SELECT COUNT(*) FROM t7_a a, t7_b b WHERE a.id = b.a_id (+) AND b.x = a.id (+);", nullptr, "",
     R, "netradus, linia 1: (+) in ambele sensuri intre tabele"},
};

} // namespace

TEST_F(OraToPGTranslationTable, HandlersKeepStatementAtomicityAndOuterJoinsJoin)
{
    StartAgent();
    ASSERT_EQ(Run(QString::fromLatin1(kAtomicityTables)), QString());
    CheckRows(kHandlerRows);
    CheckRows(kOuterJoinRows);
}

TEST_F(OraToPGTranslationTable, CallsInHandlerBlocksKeepWhatOracleKeepsOrAreReported)
{
    StartAgent();
    ASSERT_EQ(Run(QString::fromLatin1(kAtomicityTables)), QString());
    CheckRows(kCallRows);
}
