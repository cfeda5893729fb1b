// The allowlist of built-ins written as PostgreSQL's own, the built-ins and operators a rule or
// a helper function writes with Oracle's semantics, and the format elements: each row is Oracle
// source through the stand-in parser and the translator, run on the real server, against the
// result Oracle documents for it. Moments read as TO_CHAR writes them under NLS_DATE_FORMAT and
// NLS_TIMESTAMP_FORMAT 'YYYY-MM-DD HH24:MI:SS'.

#include "OraToPGServerFixture.h"
#include "testbed/OraParser.h"

#include <gtest/gtest.h>

namespace {

struct TAllowlistRow
{
    // The allowlist's name, helper or operator the row proves.
    const char *Construct;
    // An expression (its TO_CHAR is the result) or, ending in ";", statements that set
    // KXQ_Result.
    const char *Oracle;
    // Oracle's result; "<null>", "ERR <SQLSTATE>" for an error, or "netradus: <construct>".
    const char *Expected;
};

// d of the rows: a month's last day with a time, a NULL, a leap day, a time before midnight.
const TAllowlistRow kAllowlistRows[] = {
    // The allowlist.
    {"ABS", "ABS(-2.5)", "2.5"},
    {"ABS", "ABS(v_nothing)", "<null>"},
    {"ABS", "ABS(0)", "0"},
    {"ASCII", "ASCII('ab')", "97"},
    {"ASCII", "ASCII('')", "<null>"},
    {"AVG", "SELECT TO_CHAR(AVG(n)) INTO KXQ_Result FROM al_rows;", "2.5"},
    {"AVG", "SELECT TO_CHAR(AVG(n)) INTO KXQ_Result FROM al_rows WHERE g = 9;", "<null>"},
    {"CEIL", "CEIL(-2.5)", "-2"},
    {"CEIL", "CEIL(2.1)", "3"},
    {"CHR", "CHR(65)", "A"},
    {"CHR", "CHR(NULL)", "<null>"},
    {"COALESCE", "COALESCE(NULL, '', 'x')", "x"},
    {"COUNT",
     "SELECT TO_CHAR(COUNT(n) || '/' || COUNT(*) || '/' || COUNT(s)) INTO KXQ_Result FROM al_rows;",
     "3/4/3"},
    {"DENSE_RANK",
     "SELECT TO_CHAR(MAX(r)) INTO KXQ_Result FROM (SELECT DENSE_RANK() OVER (ORDER BY g) r FROM "
     "al_rows);",
     "2"},
    {"EXP", "EXP(0)", "1"},
    {"EXP", "ROUND(EXP(1), 10)", "2.7182818285"},
    {"FIRST_VALUE",
     "SELECT TO_CHAR(MAX(f)) INTO KXQ_Result FROM (SELECT FIRST_VALUE(s) OVER (ORDER BY g DESC, n) "
     "f FROM "
     "al_rows);",
     "<null>"},
    {"FLOOR", "FLOOR(-2.5)", "-3"},
    {"FLOOR", "FLOOR(2.5)", "2"},
    {"INITCAP", "INITCAP('hello wORLD-x')", "Hello World-X"},
    {"INITCAP", "INITCAP('')", "<null>"},
    {"LAG",
     "SELECT TO_CHAR(SUM(l)) INTO KXQ_Result FROM (SELECT LAG(n, 1, 100) OVER (ORDER BY g, s) l "
     "FROM "
     "al_rows);",
     "110"},
    {"LAST_VALUE",
     "SELECT TO_CHAR(MAX(l)) INTO KXQ_Result FROM (SELECT LAST_VALUE(n) OVER (ORDER BY g, s ROWS "
     "BETWEEN "
     "UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING) l FROM al_rows);",
     "-2.5"},
    {"LEAD",
     "SELECT TO_CHAR(SUM(l)) INTO KXQ_Result FROM (SELECT LEAD(n) OVER (ORDER BY g, s) l FROM "
     "al_rows);",
     "7.5"},
    {"LENGTH", "LENGTH('abc ')", "4"},
    {"LENGTH", "LENGTH('')", "<null>"},
    {"LENGTH", "LENGTH(12.50)", "4"},
    {"LN", "LN(1)", "0"},
    {"LN", "ROUND(LN(10), 6)", "2.302585"},
    {"LOG", "LOG(10, 100)", "2"},
    {"LOG", "LOG(2, 8)", "3"},
    {"LOWER", "LOWER('AbC')", "abc"},
    {"LOWER", "LOWER(v_text)", "<null>"},
    {"LPAD", "LPAD('7', 3, '0')", "007"},
    {"LPAD", "LPAD('abc', 2)", "ab"},
    {"LPAD", "LPAD('x', 0)", "<null>"},
    {"LPAD", "LPAD('x', -1)", "<null>"},
    {"LPAD", "LPAD(5, 3)", "  5"},
    {"LTRIM", "LTRIM('  ab ')", "ab "},
    {"LTRIM", "LTRIM('xx', 'x')", "<null>"},
    {"MAX",
     "SELECT TO_CHAR(MAX(n) || '/' || MAX(s) || '/' || MAX(d)) INTO KXQ_Result FROM al_rows;",
     "10/c/2024-03-01 23:59:59"},
    {"MIN", "SELECT TO_CHAR(MIN(n) || '/' || MIN(s)) INTO KXQ_Result FROM al_rows;", "-2.5/a"},
    {"NTILE",
     "SELECT TO_CHAR(MAX(t)) INTO KXQ_Result FROM (SELECT NTILE(3) OVER (ORDER BY g, s) t FROM "
     "al_rows);",
     "3"},
    {"NULLIF", "NULLIF(1, 1)", "<null>"},
    {"NULLIF", "NULLIF(2, 1)", "2"},
    {"NVL", "NVL(NULL, 5)", "5"},
    {"NVL", "NVL('', 'x')", "x"},
    {"POWER", "POWER(2, 10)", "1024"},
    {"POWER", "POWER(2, -1)", ".5"},
    {"POWER", "POWER(0, 0)", "1"},
    {"POWER", "POWER(-2, 3)", "-8"},
    {"RANK",
     "SELECT TO_CHAR(MAX(r)) INTO KXQ_Result FROM (SELECT RANK() OVER (ORDER BY g) r FROM "
     "al_rows);",
     "3"},
    {"REPLACE", "REPLACE('abcabc', 'b')", "acac"},
    {"REPLACE", "REPLACE('abc', 'b', NULL)", "ac"},
    {"REPLACE", "REPLACE('abc', 'abc', 'x')", "x"},
    {"REPLACE", "REPLACE('abc', 'abc')", "<null>"},
    {"ROUND", "ROUND(2.5)", "3"},
    {"ROUND", "ROUND(-2.5)", "-3"},
    {"ROUND", "ROUND(1.234, 2)", "1.23"},
    {"ROUND", "ROUND(1250, -2)", "1300"},
    {"ROUND", "ROUND(0.125, 2)", ".13"},
    {"ROUND", "ROUND(NULL)", "<null>"},
    // ROUND of a moment: a day from noon, a month from its 16th, a year from July 1st, a
    // quarter from the 16th of its second month, an hour from its 30th minute; a column, a
    // record's field and a moment with a zone alike; a number whose type only the server knows.
    {"ROUND", "TO_CHAR(ROUND(v_date), 'YYYY-MM-DD HH24:MI:SS')", "2024-03-06 00:00:00"},
    {"ROUND", "TO_CHAR(ROUND(v_date, 'MM'), 'YYYY-MM-DD')", "2024-03-01"},
    {"ROUND", "TO_CHAR(ROUND(TO_DATE('2024-02-16', 'YYYY-MM-DD'), 'MONTH'), 'YYYY-MM-DD')",
     "2024-03-01"},
    {"ROUND",
     "TO_CHAR(ROUND(TO_DATE('2024-06-30 23:59', 'YYYY-MM-DD HH24:MI'), 'YYYY'), 'YYYY-MM-DD') || "
     "'/' || TO_CHAR(ROUND(TO_DATE('2024-07-01', 'YYYY-MM-DD'), 'YYYY'), 'YYYY-MM-DD')",
     "2024-01-01/2025-01-01"},
    {"ROUND",
     "TO_CHAR(ROUND(TO_DATE('2024-05-15 23:00', 'YYYY-MM-DD HH24:MI'), 'Q'), 'YYYY-MM-DD') || '/' "
     "|| TO_CHAR(ROUND(TO_DATE('2024-05-16', 'YYYY-MM-DD'), 'Q'), 'YYYY-MM-DD')",
     "2024-04-01/2024-07-01"},
    {"ROUND",
     "TO_CHAR(ROUND(TO_DATE('2024-03-05 14:30', 'YYYY-MM-DD HH24:MI'), 'HH24'), 'YYYY-MM-DD "
     "HH24:MI') || '/' || TO_CHAR(ROUND(TO_DATE('2024-03-05 14:29:30', 'YYYY-MM-DD HH24:MI:SS'), "
     "'MI'), 'HH24:MI:SS')",
     "2024-03-05 15:00/14:30:00"},
    {"ROUND", "ROUND(v_nothing_date)", "<null>"},
    {"ROUND",
     "SELECT TO_CHAR(MAX(ROUND(d)), 'YYYY-MM-DD HH24:MI:SS') INTO KXQ_Result FROM al_rows;",
     "2024-03-02 00:00:00"},
    {"ROUND",
     "FOR r IN (SELECT d, n FROM al_rows WHERE g = 1 AND d IS NOT NULL) LOOP KXQ_Result := "
     "TO_CHAR(ROUND(r.d, 'MM'), 'YYYY-MM-DD') || '/' || TO_CHAR(ROUND(r.n / 4)); END LOOP;",
     "2024-02-01/3"},
    {"ROUND",
     "FOR r IN (SELECT n FROM al_rows WHERE n < 0) LOOP KXQ_Result := TO_CHAR(ROUND(r.n)); END "
     "LOOP;",
     "-3"},
    {"ROUND",
     "SELECT TO_CHAR(MIN(ROUND(z)), 'YYYY-MM-DD HH24:MI:SS') INTO KXQ_Result FROM al_rows WHERE g "
     "= 2;",
     "2024-03-01 00:00:00"},
    {"ROW_NUMBER",
     "SELECT TO_CHAR(MAX(r)) INTO KXQ_Result FROM (SELECT ROW_NUMBER() OVER (ORDER BY g) r FROM "
     "al_rows);",
     "4"},
    {"RPAD", "RPAD('ab', 4, '*')", "ab**"},
    {"RPAD", "RPAD('abc', 2)", "ab"},
    {"RTRIM", "RTRIM('ab  ')", "ab"},
    {"RTRIM", "RTRIM('  ')", "<null>"},
    {"SIGN", "SIGN(-3)", "-1"},
    {"SIGN", "SIGN(0)", "0"},
    {"SIGN", "SIGN(2.5)", "1"},
    {"SQRT", "SQRT(16)", "4"},
    {"SQRT", "SQRT(2.25)", "1.5"},
    {"SQRT", "SQRT(0)", "0"},
    {"STDDEV_POP", "SELECT TO_CHAR(STDDEV_POP(n)) INTO KXQ_Result FROM al_rows WHERE g = 2;",
     "1.25"},
    {"STDDEV_SAMP", "SELECT TO_CHAR(STDDEV_SAMP(n)) INTO KXQ_Result FROM al_rows WHERE g = 1;",
     "<null>"},
    {"STDDEV_SAMP",
     "SELECT TO_CHAR(ROUND(STDDEV_SAMP(n), 6)) INTO KXQ_Result FROM al_rows WHERE g = 2;",
     "1.767767"},
    {"SUM", "SELECT TO_CHAR(SUM(n)) INTO KXQ_Result FROM al_rows;", "7.5"},
    {"SUM", "SELECT TO_CHAR(SUM(n)) INTO KXQ_Result FROM al_rows WHERE g = 9;", "<null>"},
    {"TRANSLATE", "TRANSLATE('abc', 'ab', 'x')", "xc"},
    {"TRANSLATE", "TRANSLATE('ab', 'ab', '')", "<null>"},
    {"UPPER", "UPPER('aBc')", "ABC"},
    {"VAR_POP", "SELECT TO_CHAR(VAR_POP(n)) INTO KXQ_Result FROM al_rows WHERE g = 2;", "1.5625"},
    {"VAR_SAMP", "SELECT TO_CHAR(VAR_SAMP(n)) INTO KXQ_Result FROM al_rows WHERE g = 2;", "3.125"},

    // The built-ins a rule or a helper writes.
    {"ADD_MONTHS", "ADD_MONTHS(TO_DATE('2024-01-31 10:30', 'YYYY-MM-DD HH24:MI'), 1)",
     "2024-02-29 10:30:00"},
    {"ADD_MONTHS", "ADD_MONTHS(TO_DATE('2024-02-29', 'YYYY-MM-DD'), 1)", "2024-03-31 00:00:00"},
    {"ADD_MONTHS", "ADD_MONTHS(TO_DATE('2024-02-29', 'YYYY-MM-DD'), 12)", "2025-02-28 00:00:00"},
    {"ADD_MONTHS", "ADD_MONTHS(TO_DATE('2024-03-30', 'YYYY-MM-DD'), -1)", "2024-02-29 00:00:00"},
    {"ADD_MONTHS", "SELECT TO_CHAR(MAX(ADD_MONTHS(d, 1))) INTO KXQ_Result FROM al_rows;",
     "2024-04-01 23:59:59"},
    {"ADD_MONTHS", "ADD_MONTHS(NULL, 1)", "<null>"},
    {"BITAND", "BITAND(6, 3)", "2"},
    {"CONCAT", "CONCAT('a', NULL)", "a"},
    {"CONCAT", "CONCAT(NULL, NULL)", "<null>"},
    {"CONCAT", "CONCAT('n=', 1.50)", "n=1.5"},
    {"DECODE", "DECODE(NULL, NULL, 'n', 'v')", "n"},
    {"DECODE", "DECODE(2, 1, 'a', 2, 'b', 'c')", "b"},
    {"DECODE", "DECODE(3, 1, 'a')", "<null>"},
    {"GREATEST", "GREATEST(1, 3, 2)", "3"},
    {"GREATEST", "GREATEST(1, NULL, 3)", "<null>"},
    {"GREATEST", "GREATEST('a', 'B')", "a"},
    {"GREATEST", "GREATEST(5, '10')", "10"},
    {"GREATEST",
     "SELECT TO_CHAR(MAX(GREATEST(d, TO_DATE('2024-02-15', 'YYYY-MM-DD')))) INTO KXQ_Result FROM "
     "al_rows;",
     "2024-03-01 23:59:59"},
    {"LEAST", "LEAST(100, 800, NULL)", "<null>"},
    {"LEAST", "LEAST(100, 800, 50.5)", "50.5"},
    {"LEAST", "LEAST('b', 'a')", "a"},
    {"INSTR", "INSTR('CORPORATE FLOOR', 'OR', 3, 2)", "14"},
    {"INSTR", "INSTR('CORPORATE FLOOR', 'OR', -3, 2)", "2"},
    {"INSTR", "INSTR('CORPORATE FLOOR', 'OR', -2)", "14"},
    {"INSTR", "INSTR('aaaa', 'aa', 1, 2)", "2"},
    {"INSTR", "INSTR('abc', 'c', 5) || INSTR('abc', 'a', 0) || INSTR('abc', 'a', -4)", "000"},
    {"INSTR", "INSTR('abc', 'c', 1, 2)", "0"},
    {"INSTR", "INSTR('abc', v_text)", "<null>"},
    {"INSTR", "INSTR(12345, 34)", "3"},
    {"INSTR", "INSTR('abc', 'b', 1, 0)", "ERR 22023"},
    {"LAST_DAY", "LAST_DAY(TO_DATE('2024-02-10 08:00', 'YYYY-MM-DD HH24:MI'))",
     "2024-02-29 08:00:00"},
    {"LAST_DAY", "LAST_DAY(TO_DATE('2023-12-31', 'YYYY-MM-DD'))", "2023-12-31 00:00:00"},
    {"LISTAGG",
     "SELECT TO_CHAR(LISTAGG(s, ',') WITHIN GROUP (ORDER BY s)) INTO KXQ_Result FROM al_rows;",
     "a,b,c"},
    {"LISTAGG",
     "SELECT TO_CHAR(LISTAGG(n, ';') WITHIN GROUP (ORDER BY n)) INTO KXQ_Result FROM al_rows;",
     "-2.5;0;10"},
    {"LISTAGG",
     "SELECT TO_CHAR(LISTAGG(s) WITHIN GROUP (ORDER BY s DESC)) INTO KXQ_Result FROM al_rows;",
     "cba"},
    {"LISTAGG",
     "SELECT TO_CHAR(LISTAGG(s, ',') WITHIN GROUP (ORDER BY s)) INTO KXQ_Result FROM al_rows WHERE "
     "g = 9;",
     "<null>"},
    {"LISTAGG",
     "SELECT LISTAGG(s, ',') WITHIN GROUP (ORDER BY s) OVER (PARTITION BY g) INTO "
     "KXQ_Result FROM al_rows;",
     "netradus: LISTAGG ... OVER"},
    {"MEDIAN", "SELECT TO_CHAR(MEDIAN(n)) INTO KXQ_Result FROM al_rows;", "0"},
    {"MEDIAN", "SELECT TO_CHAR(MEDIAN(n)) INTO KXQ_Result FROM al_rows WHERE g = 2;", "-1.25"},
    {"MEDIAN", "SELECT TO_CHAR(MEDIAN(n)) INTO KXQ_Result FROM al_rows WHERE g = 1;", "10"},
    {"MEDIAN", "SELECT TO_CHAR(MEDIAN(n)) INTO KXQ_Result FROM al_rows WHERE g = 9;", "<null>"},
    {"MOD", "MOD(7, 0)", "7"},
    {"MOD", "MOD(-7, 3)", "-1"},
    {"MOD", "MOD(7, -3)", "1"},
    {"MOD", "MOD(7.5, 2)", "1.5"},
    {"MOD", "MOD(NULL, 2)", "<null>"},
    {"MONTHS_BETWEEN",
     "MONTHS_BETWEEN(TO_DATE('2024-03-31', 'YYYY-MM-DD'), TO_DATE('2024-02-29', 'YYYY-MM-DD'))",
     "1"},
    {"MONTHS_BETWEEN",
     "MONTHS_BETWEEN(TO_DATE('2024-03-15 10:00', 'YYYY-MM-DD HH24:MI'), TO_DATE('2024-01-15', "
     "'YYYY-MM-DD'))",
     "2"},
    {"MONTHS_BETWEEN",
     "ROUND(MONTHS_BETWEEN(TO_DATE('1995-02-02', 'YYYY-MM-DD'), TO_DATE('1995-01-01', "
     "'YYYY-MM-DD')), 10)",
     "1.0322580645"},
    {"MONTHS_BETWEEN",
     "ROUND(MONTHS_BETWEEN(TO_DATE('2024-01-01', 'YYYY-MM-DD'), TO_DATE('2024-02-02 12:00', "
     "'YYYY-MM-DD HH24:MI')), 6)",
     "-1.048387"},
    {"NEXT_DAY", "NEXT_DAY(v_date, 'TUESDAY')", "2024-03-12 14:07:09"},
    {"NEXT_DAY", "NEXT_DAY(v_date, 'wed')", "2024-03-06 14:07:09"},
    {"NEXT_DAY", "NEXT_DAY(v_date, 'Mondays')", "2024-03-11 14:07:09"},
    {"NEXT_DAY", "NEXT_DAY(v_nothing_date, 'MON')", "<null>"},
    {"NEXT_DAY", "NEXT_DAY(v_date, 'MO')", "ERR 22007"},
    {"NVL2", "NVL2(NULL, 'a', 'b')", "b"},
    {"NVL2", "NVL2(0, 'a', 'b')", "a"},
    {"REGEXP_LIKE", "CASE WHEN REGEXP_LIKE('ABC', '^a', 'i') THEN 'y' ELSE 'n' END", "y"},
    {"REGEXP_LIKE", "CASE WHEN REGEXP_LIKE('a' || CHR(10) || 'b', 'a.b') THEN 'y' ELSE 'n' END",
     "n"},
    {"REGEXP_REPLACE", "REGEXP_REPLACE('a1b22c', '[0-9]+', '#')", "a#b#c"},
    {"REGEXP_REPLACE", "REGEXP_REPLACE('a1b2', '[0-9]')", "ab"},
    {"REGEXP_REPLACE", "REGEXP_REPLACE('123', '[0-9]')", "<null>"},
    {"REGEXP_REPLACE", "REGEXP_REPLACE('a1b2c3', '[0-9]', 'X', 1, 2)", "a1bXc3"},
    {"REGEXP_SUBSTR", "REGEXP_SUBSTR('ab12cd345', '[0-9]+')", "12"},
    {"REGEXP_SUBSTR", "REGEXP_SUBSTR('ab12cd345', '[0-9]+', 1, 2)", "345"},
    {"REGEXP_SUBSTR", "REGEXP_SUBSTR('abc', '[0-9]*')", "<null>"},
    {"STDDEV", "SELECT TO_CHAR(STDDEV(n)) INTO KXQ_Result FROM al_rows WHERE g = 1;", "0"},
    {"STDDEV", "SELECT TO_CHAR(STDDEV(n)) INTO KXQ_Result FROM al_rows WHERE g = 9;", "<null>"},
    {"STRAGG3200", "SELECT TO_CHAR(STRAGG3200(s)) INTO KXQ_Result FROM al_rows WHERE g = 2;", "c"},
    {"SUBSTR", "SUBSTR('abcdef', -2)", "ef"},
    {"SUBSTR", "SUBSTR('abc', 0, 2)", "ab"},
    {"SUBSTR", "SUBSTR('abc', 5)", "<null>"},
    {"SUBSTR", "SUBSTR('abc', 2, 0)", "<null>"},
    {"SUBSTR", "SUBSTR(12345, 2, 3)", "234"},
    {"TO_CHAR", "TO_CHAR(1234.5, '9,999.99')", " 1,234.50"},
    {"TO_CHAR", "TO_CHAR(0, '99.99')", "  0.00"},
    {"TO_CHAR", "TO_CHAR(0.1, '99.99')", "   .10"},
    {"TO_CHAR", "TO_CHAR(-0.2, '99.99')", "  -.20"},
    {"TO_CHAR", "TO_CHAR(0, '90.99')", "  0.00"},
    {"TO_CHAR", "TO_CHAR(12345, '999')", "####"},
    {"TO_CHAR", "TO_CHAR(1234.5, 'FM9,999.99')", "1,234.5"},
    {"TO_CHAR", "TO_CHAR(123.45, 'FM999.009')", "123.45"},
    {"TO_CHAR", "TO_CHAR(123, 'FM999.009')", "123.00"},
    {"TO_CHAR", "TO_CHAR(7, '000')", " 007"},
    {"TO_CHAR", "TO_CHAR(-7, '000')", "-007"},
    {"TO_CHAR", "TO_CHAR(NULL, '99')", "<null>"},
    {"TO_CHAR", "TO_CHAR(5, '$99')", "netradus: TO_CHAR cu formatul '$99'"},
    {"TO_CHAR", "TO_CHAR(v_date, 'fmDD Month YYYY')", "5 March 2024"},
    {"TO_CHAR", "TO_CHAR(v_date, 'DD Month YYYY')", "05 March     2024"},
    {"TO_CHAR", "TO_CHAR(v_date, 'DD-MON-YY')", "05-MAR-24"},
    {"TO_CHAR", "TO_CHAR(v_date, 'Dy, DD.MM.YYYY HH24:MI:SS')", "Tue, 05.03.2024 14:07:09"},
    {"TO_CHAR", "TO_CHAR(v_date, 'HH:MI AM')", "02:07 PM"},
    {"TO_CHAR", "TO_CHAR(v_date, 'fmHH12:MI pm')", "2:7 pm"},
    {"TO_CHAR", "TO_CHAR(v_date, 'fmDD fmMM')", "5 03"},
    {"TO_CHAR", "TO_CHAR(v_date, 'Q IW DDD')", "1 10 065"},
    {"TO_CHAR", "TO_CHAR(v_date, 'month|')", "netradus: TO_CHAR cu formatul 'month|'"},
    {"TO_CHAR", "TO_CHAR(v_date, 'MONTH DAY fmDay')", "MARCH     TUESDAY   Tuesday"},
    {"TO_CHAR", "TO_CHAR(v_date, 'YYYY\"-Q\"Q')", "2024-Q1"},
    {"TO_CHAR", "TO_CHAR(v_date, 'DDTH')", "netradus: TO_CHAR cu formatul 'DDTH'"},
    {"TO_CHAR", "TO_CHAR(v_date, v_text)", "netradus: TO_CHAR cu format calculat"},
    {"TO_DATE", "TO_DATE('5.3.2024', 'DD.MM.YYYY')", "2024-03-05 00:00:00"},
    {"TO_DATE", "TO_DATE('05-MAR-2024 14:07', 'DD-MON-YYYY HH24:MI')", "2024-03-05 14:07:00"},
    {"TO_DATE", "TO_DATE('2024-02-30', 'YYYY-MM-DD')", "ERR 22008"},
    {"TO_DATE", "TO_DATE('24-03-05', 'RR-MM-DD')", "2024-03-05 00:00:00"},
    {"TO_DATE", "TO_DATE('05-03-2024', 'DD-MM-YYYY DY')",
     "netradus: TO_DATE cu formatul 'DD-MM-YYYY DY'"},
    {"TO_NUMBER", "TO_NUMBER('1,234.50', '9,999.99')", "1234.5"},
    {"TO_NUMBER", "TO_NUMBER('-12.5', '99.9')", "-12.5"},
    {"TO_NUMBER", "TO_NUMBER('12345', '9,999')", "ERR 22P02"},
    {"TO_NUMBER", "TO_NUMBER('1.25', '9.9')", "ERR 22P02"},
    {"TO_NUMBER", "TO_NUMBER(' 12 ')", "12"},
    {"TO_NUMBER", "TO_NUMBER('')", "<null>"},
    {"TO_NUMBER", "TO_NUMBER('1e3')", "1000"},
    {"TO_NUMBER", "TO_NUMBER('abc')", "ERR 22P02"},
    {"TO_TIMESTAMP", "TO_TIMESTAMP('2024-03-05 14:07:09', 'YYYY-MM-DD HH24:MI:SS')",
     "2024-03-05 14:07:09"},
    {"TRUNC", "TRUNC(2.567, 2)", "2.56"},
    {"TRUNC", "TRUNC(-2.5)", "-2"},
    {"TRUNC", "TRUNC(v_date)", "2024-03-05 00:00:00"},
    {"TRUNC", "TRUNC(v_date, 'MM')", "2024-03-01 00:00:00"},
    {"TRUNC", "SELECT TO_CHAR(MAX(TRUNC(d))) INTO KXQ_Result FROM al_rows;", "2024-03-01 00:00:00"},
    {"VARIANCE", "SELECT TO_CHAR(VARIANCE(n)) INTO KXQ_Result FROM al_rows WHERE g = 1;", "0"},
    {"VARIANCE", "SELECT TO_CHAR(VARIANCE(n)) INTO KXQ_Result FROM al_rows WHERE g = 2;", "3.125"},

    // "+" and "-" over operands whose type the server knows: days to and between moments,
    // numbers, and texts read as numbers.
    {"+", "SELECT TO_CHAR(MAX(d + 1)) INTO KXQ_Result FROM al_rows;", "2024-03-02 23:59:59"},
    {"+", "SELECT TO_CHAR(MIN(d + 0.5)) INTO KXQ_Result FROM al_rows;", "2024-01-31 22:00:00"},
    {"+", "SELECT TO_CHAR(MIN(1 + d)) INTO KXQ_Result FROM al_rows;", "2024-02-01 10:00:00"},
    {"+", "SELECT TO_CHAR(SUM(n + 1)) INTO KXQ_Result FROM al_rows;", "10.5"},
    {"+", "'5' + 3", "8"},
    {"+", "SELECT TO_CHAR(MAX(s + 1)) INTO KXQ_Result FROM al_rows;", "ERR 22P02"},
    {"+",
     "FOR r IN (SELECT d FROM al_rows WHERE g = 1 AND d IS NOT NULL) LOOP KXQ_Result := "
     "TO_CHAR(r.d + 1, 'YYYY-MM-DD HH24:MI:SS'); END LOOP;",
     "2024-02-01 10:00:00"},
    {"-", "SELECT TO_CHAR(ROUND(MAX(a.d - b.d), 4)) INTO KXQ_Result FROM al_rows a, al_rows b;",
     "30.5833"},
    {"-", "SELECT TO_CHAR(MIN(d - 1)) INTO KXQ_Result FROM al_rows;", "2024-01-30 10:00:00"},
    {"-", "SELECT TO_CHAR(MAX(d - NULL)) INTO KXQ_Result FROM al_rows;", "<null>"},
    {"-", "SELECT TO_CHAR(SUM(n - n)) INTO KXQ_Result FROM al_rows;", "0"},
    {"-", "'10' - '4'", "6"},
    {"-", "v_date - TO_DATE('2024-03-04 02:07:09', 'YYYY-MM-DD HH24:MI:SS')", "1.5"},

    // A moment with a time zone (z) takes days as a DATE at its wall-clock time; two moments of
    // which one has a zone are an interval apart.
    {"+", "SELECT TO_CHAR(MAX(z + 1.5)) INTO KXQ_Result FROM al_rows;", "2024-03-02 22:00:00"},
    {"-", "SELECT TO_CHAR(MIN(z - 1)) INTO KXQ_Result FROM al_rows;", "2024-02-28 23:30:00"},
    {"-", "SELECT TO_CHAR(MAX(EXTRACT(DAY FROM (z - d)))) INTO KXQ_Result FROM al_rows;", "30"},
    {"-",
     "SELECT TO_CHAR(MIN(EXTRACT(HOUR FROM (z - d)))) INTO KXQ_Result FROM al_rows WHERE g = 2;",
     "23"},
    // A TIMESTAMP taken from a moment gives an interval, a DATE from a DATE days.
    {"-",
     "DECLARE a TIMESTAMP := TO_TIMESTAMP('2024-03-07 16:07:09', 'YYYY-MM-DD HH24:MI:SS'); BEGIN "
     "KXQ_Result := TO_CHAR(EXTRACT(DAY FROM (a - v_date)) * 24 + EXTRACT(HOUR FROM (a - "
     "v_date))); END;",
     "50"},

    // Oracle reads a text compared with, multiplied or divided by a number as a number; where
    // the other side's type is known only to the server, it decides there.
    {"=", "CASE WHEN '42' = 42 THEN 'y' ELSE 'n' END", "y"},
    {">", "CASE WHEN 5 > '4.5' THEN 'y' ELSE 'n' END", "y"},
    {">",
     "v_text := '10'; IF v_text > 9 THEN KXQ_Result := 'number'; ELSE KXQ_Result := 'text'; "
     "END IF;",
     "number"},
    {"=", "SELECT TO_CHAR(COUNT(*)) INTO KXQ_Result FROM al_rows WHERE s = 1;", "ERR 22P02"},
    {"=", "SELECT TO_CHAR(COUNT(*)) INTO KXQ_Result FROM al_rows WHERE g = '2';", "2"},
    {">", "v_text := '9'; SELECT TO_CHAR(COUNT(*)) INTO KXQ_Result FROM al_rows WHERE n > v_text;",
     "1"},
    {"=", "v_text := 'b'; SELECT TO_CHAR(COUNT(*)) INTO KXQ_Result FROM al_rows WHERE s = v_text;",
     "1"},
    {"IN",
     "v_text := '0'; SELECT TO_CHAR(COUNT(*)) INTO KXQ_Result FROM al_rows WHERE n IN (10, "
     "v_text);",
     "2"},
    {"IN", "v_text := '10'; IF 10 IN (v_text, 11) THEN KXQ_Result := 'in'; END IF;", "in"},
    {"BETWEEN",
     "v_text := '5'; IF v_text BETWEEN 1 AND 10 THEN KXQ_Result := 'in'; ELSE KXQ_Result := "
     "'out'; END IF;",
     "in"},
    {"*", "v_text := '2.5'; KXQ_Result := TO_CHAR(v_text * 4);", "10"},
    {"*", "SELECT TO_CHAR(SUM(n * '2')) INTO KXQ_Result FROM al_rows;", "15"},
    {"/", "'10' / 4", "2.5"},
    {"/", "SELECT TO_CHAR(MAX(n / s)) INTO KXQ_Result FROM al_rows WHERE g = 2;", "ERR 22P02"},
    {"*", "'NaN' * 1", "ERR 22P02"},
    {"*", "' 1e2 ' * 1", "100"},

    // A CHAR compares with a text that is no literal with its blanks, in IN, BETWEEN and a
    // simple CASE as in "="; with a literal blank-padded.
    {"IN",
     "DECLARE c CHAR(6) := 'A1'; t VARCHAR2(6) := 'A1'; BEGIN IF c IN (t, 'x') THEN "
     "KXQ_Result := 'in'; ELSE KXQ_Result := 'out'; END IF; IF c NOT IN (t, 'A1') THEN "
     "KXQ_Result := KXQ_Result || '/out'; ELSE KXQ_Result := KXQ_Result || '/in'; END IF; END;",
     "out/in"},
    {"=",
     "DECLARE c CHAR(6) := 'b'; BEGIN FOR r IN (SELECT s FROM al_rows WHERE s = 'b') LOOP IF c "
     "= r.s THEN KXQ_Result := 'eq'; ELSE KXQ_Result := 'ne'; END IF; END LOOP; END;",
     "ne"},
    {"=",
     "FOR r IN (SELECT CAST('G' AS CHAR(2)) t FROM dual) LOOP v_text := 'G '; IF r.t = v_text "
     "THEN KXQ_Result := 'eq'; END IF; v_text := 'G'; IF v_text = r.t THEN KXQ_Result := "
     "KXQ_Result || '/eq'; ELSE KXQ_Result := KXQ_Result || '/ne'; END IF; END LOOP;",
     "eq/ne"},
    {"BETWEEN",
     "DECLARE c CHAR(6) := 'A1'; t VARCHAR2(6) := 'A1'; BEGIN IF c BETWEEN t AND t THEN "
     "KXQ_Result := 'in'; ELSE KXQ_Result := 'out'; END IF; END;",
     "out"},
    {"CASE",
     "DECLARE c CHAR(6) := 'A1'; t VARCHAR2(6) := 'A1'; BEGIN KXQ_Result := CASE c WHEN t THEN "
     "'t' WHEN 'A1' THEN 'literal' END; END;",
     "literal"},
    {"CASE",
     "DECLARE c CHAR(6) := 'A1'; t VARCHAR2(6) := 'A1'; BEGIN CASE c WHEN t THEN KXQ_Result := "
     "'t'; WHEN 'A1' THEN KXQ_Result := 'literal'; END CASE; CASE c WHEN 'x' THEN KXQ_Result := "
     "'x'; ELSE KXQ_Result := KXQ_Result || '/else'; END CASE; END;",
     "literal/else"},

    // SQL%ROWCOUNT, SQL%FOUND and SQL%NOTFOUND read the last DML statement's rows.
    {"SQL%ROWCOUNT", "UPDATE al_rows SET g = g WHERE g = 2; KXQ_Result := 'n=' || SQL%ROWCOUNT;",
     "n=2"},
    {"SQL%ROWCOUNT", "DELETE FROM al_rows WHERE g = 9; KXQ_Result := SQL%ROWCOUNT + 1;", "1"},
    {"SQL%FOUND",
     "UPDATE al_rows SET g = g WHERE g = 1; IF SQL%FOUND THEN KXQ_Result := 'found'; END IF;",
     "found"},
    {"SQL%NOTFOUND",
     "UPDATE al_rows SET g = g WHERE g = 9; IF SQL%NOTFOUND THEN KXQ_Result := 'none'; END IF;",
     "none"},

    // CAST to the type as the translation declares it, the value read as Oracle reads it; a
    // text longer than the declared length cut to it, as Oracle's CAST cuts it.
    {"CAST",
     "CAST('12.50' AS NUMBER(5,1)) || '/' || CAST(0.5 AS VARCHAR2(5)) || '/' || CAST(2.5 AS "
     "INTEGER) || '/' || CAST(v_nothing AS NUMBER)",
     "12.5/.5/3/"},
    {"CAST", "CAST('abcdef' AS VARCHAR2(3))", "abc"},
    {"CAST", "CAST('NaN' AS NUMBER)", "ERR 22P02"},

    // A MERGE's rows, updated and inserted, as SQL%ROWCOUNT reads them.
    {"SQL%ROWCOUNT",
     "MERGE INTO al_rows a USING (SELECT 1 g FROM dual) s ON (a.g = s.g) WHEN MATCHED THEN "
     "UPDATE SET a.n = a.n WHEN NOT MATCHED THEN INSERT (g) VALUES (s.g); KXQ_Result := 'n=' || "
     "SQL%ROWCOUNT; MERGE INTO al_rows a USING (SELECT 7 g FROM dual) s ON (a.g = s.g) WHEN "
     "MATCHED THEN UPDATE SET a.n = a.n WHEN NOT MATCHED THEN INSERT (g) VALUES (s.g); "
     "KXQ_Result := KXQ_Result || '/' || SQL%ROWCOUNT; DELETE FROM al_rows WHERE g = 7;",
     "n=2/1"},

    // Oracle's predefined conditions.
    {"ZERO_DIVIDE",
     "BEGIN KXQ_Result := 1 / 0; EXCEPTION WHEN ZERO_DIVIDE THEN KXQ_Result := 'zero'; END;",
     "zero"},
    {"VALUE_ERROR",
     "BEGIN KXQ_Result := TO_NUMBER('x1'); EXCEPTION WHEN VALUE_ERROR THEN KXQ_Result := "
     "'value'; END;",
     "value"},
    {"VALUE_ERROR",
     "BEGIN RAISE VALUE_ERROR; EXCEPTION WHEN VALUE_ERROR THEN KXQ_Result := 'raised'; END;",
     "raised"},
    // TRIM, EXTRACT and CAST are built-ins, no routine that could change data before failing.
    {"VALUE_ERROR",
     "v_text := ' x1 '; BEGIN KXQ_Result := EXTRACT(YEAR FROM v_date) || CAST(TRIM(v_text) AS "
     "NUMBER); EXCEPTION WHEN VALUE_ERROR THEN KXQ_Result := 'value'; END;",
     "value"},
    {"INVALID_NUMBER",
     "BEGIN SELECT TO_NUMBER(s) INTO KXQ_Result FROM al_rows WHERE s = 'a'; EXCEPTION WHEN "
     "INVALID_NUMBER THEN KXQ_Result := 'invalid ' || SQLCODE; END;",
     "invalid -1722"},
};

class OraToPGAllowlist : public OraToPGBodyOnServer
{
protected:
    // The query's first value, or "ERR" and its SQLSTATE.
    QString Outcome(const QString &sql)
    {
        PGresult *result = PQexec(Connection, sql.toUtf8().constData());
        QString value;
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0)
            value = PQgetisnull(result, 0, 0) ? QStringLiteral("<null>")
                                              : QString::fromUtf8(PQgetvalue(result, 0, 0));
        else
            value = QStringLiteral("ERR ") +
                    QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        PQclear(result);
        return value;
    }

    // The rows' table (values as in an INSERT) under the session settings the rows read.
    void CreateRows(const QString &values)
    {
        Value(QStringLiteral("SET TimeZone = 'Europe/Bucharest'"));
        Value(QStringLiteral("SET kxq.nls_date_format = 'YYYY-MM-DD HH24:MI:SS'"));
        Value(QStringLiteral("SET kxq.nls_timestamp_format = 'YYYY-MM-DD HH24:MI:SS'"));
        Value(QStringLiteral("CREATE TEMP TABLE al_rows(g int, n numeric, s varchar(20), d "
                             "timestamp(0), z timestamptz)"));
        Value(QStringLiteral("INSERT INTO al_rows VALUES ") + values);
    }

    // The row's source translated, run on the server and compared with Oracle's result.
    void Check(const TAllowlistRow &row)
    {
        const QString oracle = QString::fromUtf8(row.Oracle);
        const QString body = oracle.endsWith(u';') ? oracle
                                                   : QStringLiteral("KXQ_Result := TO_CHAR(") +
                                                         oracle + QStringLiteral(");");
        TOracleToPostGre t(nullptr);
        t.FCurrentFunctionName = QStringLiteral("KX_HARNESS");
        for (auto table = ExtraTables.cbegin(); table != ExtraTables.cend(); ++table)
            t.FTables.insert(table.key(), table.value());
        t.FTables.insert(QStringLiteral("AL_ROWS"),
                         {{QStringLiteral("G"), QStringLiteral("NUMBER")},
                          {QStringLiteral("N"), QStringLiteral("NUMBER")},
                          {QStringLiteral("S"), QStringLiteral("VARCHAR2(20)")},
                          {QStringLiteral("D"), QStringLiteral("DATE")},
                          {QStringLiteral("Z"), QStringLiteral("TIMESTAMP WITH TIME ZONE")}});
        t.FXmlDoc->Xml =
            OraParser::ParseToXml(
                QStringLiteral(
                    "DECLARE\n  v_date DATE := TO_DATE('2024-03-05 "
                    "14:07:09', 'YYYY-MM-DD HH24:MI:SS');\n  v_text "
                    "VARCHAR2(20);\n  v_nothing NUMBER;\n  v_nothing_date DATE;\nBEGIN\n") +
                body + QStringLiteral("\nEND;"))
                .toUtf8();
        ASSERT_FALSE(t.FXmlDoc->Xml.startsWith("ERROR")) << row.Oracle << t.FXmlDoc->Xml.data();
        t.XmlToPostgres();
        const QString expected = QString::fromUtf8(row.Expected);
        const QString translated = OraToPGFixture::Lines(*t.FPGOutput).join(u'\n');
        if (expected.startsWith(u"netradus: ")) {
            ASSERT_EQ(t.FWarnings.size(), 1) << row.Oracle << "\n" << translated.toStdString();
            const auto construct = [](const QString &warning) {
                return warning.mid(warning.indexOf(QStringLiteral(": ")) + 2);
            };
            EXPECT_EQ(construct(t.FWarnings[0]).toStdString(), construct(expected).toStdString())
                << row.Oracle;
            return;
        }
        EXPECT_TRUE(t.FWarnings.isEmpty())
            << row.Oracle << ": " << t.FWarnings.join(u'\n').toStdString();
        CreateHarness(t,
                      t.FRowCountRead ? QStringLiteral("kxq_rowcount integer := 0;") : QString());
        EXPECT_EQ(Outcome(QStringLiteral("SELECT pg_temp.kx_harness(NULL)")).toStdString(),
                  expected.toStdString())
            << "ROW " << row.Construct << ": " << row.Oracle << "\n"
            << translated.toStdString();
    }

    // Tables the translation knows besides al_rows, as a tables file gives them.
    QHash<QString, QList<std::pair<QString, QString>>> ExtraTables;
};

} // namespace

TEST_F(OraToPGAllowlist, EveryEntryComputesOraclesResult)
{
    CreateRows(QStringLiteral(
        "(1, 10, 'b', '2024-01-31 10:00', '2024-03-01 10:00+02'), (1, "
        "NULL, 'a', NULL, NULL), (2, -2.5, NULL, '2024-02-29 00:00', '2024-02-29 23:30+02'), (2, "
        "0, 'c', '2024-03-01 23:59:59', NULL)"));
    for (const TAllowlistRow &row : kAllowlistRows)
        Check(row);
}

namespace {

// Built-ins, operators, pseudo-columns and format elements no earlier row showed: each is
// computed as Oracle computes it or reported.
const TAllowlistRow kUnshownRows[] = {
    {"ROUND", "ROUND(v_date)", "2024-03-06 00:00:00"},
    {"ROUND", "ROUND(v_date, 'MM')", "2024-03-01 00:00:00"},
    {"ROUND", "ROUND(TO_DATE('2024-03-16', 'YYYY-MM-DD'), 'MM')", "2024-04-01 00:00:00"},
    {"ROUND", "ROUND(v_date, 'Q')", "2024-04-01 00:00:00"},
    {"ROUND", "ROUND(v_date, 'YYYY')", "2024-01-01 00:00:00"},
    {"ROUND", "ROUND(v_date, 'IW')", "netradus: ROUND cu formatul 'IW'"},
    {"ROUND", "ROUND(v_date, 'HH')", "2024-03-05 14:00:00"},
    {"ROUND", "ROUND(v_date - TO_DATE('2024-03-01', 'YYYY-MM-DD'), 1)", "4.6"},
    {"ROUND", "ROUND(1.55, 1.9)", "1.6"},
    {"TRUNC", "TRUNC(v_date, 'IW')", "2024-03-04 00:00:00"},
    {"TRUNC", "TRUNC(v_date, 'Q')", "2024-01-01 00:00:00"},
    {"TRUNC", "TRUNC(v_date, 'WW')", "2024-03-04 00:00:00"},
    {"TRUNC", "TRUNC(v_date, 'W')", "2024-03-01 00:00:00"},
    {"TRUNC", "TRUNC(v_date, 'HH12')", "2024-03-05 14:00:00"},
    {"TRUNC", "TRUNC(v_date, 'D')", "netradus: TRUNC cu formatul 'D'"},
    {"TRUNC", "TRUNC(15.79, -1)", "10"},
    {"EXTRACT",
     "EXTRACT(YEAR FROM v_date) || '/' || EXTRACT(MONTH FROM v_date) || '/' || EXTRACT(DAY FROM "
     "v_date)",
     "2024/3/5"},
    {"NUMTODSINTERVAL", "NUMTODSINTERVAL(1.5, 'DAY')",
     "netradus: NUMTODSINTERVAL (rutina necunoscuta)"},
    {"NUMTOYMINTERVAL", "NUMTOYMINTERVAL(1, 'MONTH')",
     "netradus: NUMTOYMINTERVAL (rutina necunoscuta)"},
    {"BITAND", "BITAND(4294967301, 4294967297)", "4294967297"},
    {"BITAND", "BITAND(NULL, 3)", "<null>"},
    {"REMAINDER", "REMAINDER(11, 4)", "netradus: REMAINDER"},
    {"SIGN", "SIGN(-0.0001)", "-1"},
    {"POWER", "POWER(2.5, 2)", "6.25"},
    {"CEIL", "CEIL(-0.5)", "0"},
    {"FLOOR", "FLOOR(-0.5)", "-1"},
    {"TO_CHAR", "TO_CHAR(-5, 'S999')", "netradus: TO_CHAR cu formatul 'S999'"},
    {"TO_CHAR", "TO_CHAR(5, '999MI')", "netradus: TO_CHAR cu formatul '999MI'"},
    {"TO_CHAR", "TO_CHAR(1234.5, '9G999D99')", "netradus: TO_CHAR cu formatul '9G999D99'"},
    {"TO_CHAR", "TO_CHAR(255, 'XX')", "netradus: TO_CHAR cu formatul 'XX'"},
    {"TO_CHAR", "TO_CHAR(1234, '9.9EEEE')", "netradus: TO_CHAR cu formatul '9.9EEEE'"},
    {"TO_CHAR", "TO_CHAR(-5, '999PR')", "netradus: TO_CHAR cu formatul '999PR'"},
    {"TO_CHAR", "TO_CHAR(5, 'L99')", "netradus: TO_CHAR cu formatul 'L99'"},
    {"TO_CHAR", "TO_CHAR(0.4, '9')", " 0"},
    {"TO_CHAR", "TO_CHAR(v_date, 'WW')", "10"},
    {"TO_CHAR", "TO_CHAR(v_date, 'J')", "2460375"},
    {"TO_CHAR", "TO_CHAR(v_date, 'SSSSS')", "netradus: TO_CHAR cu formatul 'SSSSS'"},
    {"TO_CHAR", "TO_CHAR(v_date, 'D')", "netradus: TO_CHAR cu formatul 'D'"},
    {"TO_CHAR", "TO_CHAR(v_date, 'DDSP')", "netradus: TO_CHAR cu formatul 'DDSP'"},
    {"TO_CHAR", "TO_CHAR(v_date, 'YYYYMMDD')", "20240305"},
    {"TO_CHAR", "TO_CHAR(v_date, 'HH24MISS')", "140709"},
    {"TO_CHAR", "TO_CHAR(v_date, 'hh:mi am')", "02:07 pm"},
    {"CHR", "CHR(65) || CHR(10) || 'x'", "A\nx"},
    {"INITCAP", "INITCAP('o''neil mcDONALD 1st_x')", "O'Neil Mcdonald 1st_X"},
    {"SOUNDEX", "SOUNDEX('Robert')", "netradus: SOUNDEX"},
    {"TRANSLATE", "TRANSLATE('2024-03-05', '0123456789-', '0123456789')", "20240305"},
    {"REGEXP_REPLACE", "REGEXP_REPLACE('A and B', ' and ', ' & ')", "A & B"},
    {"REGEXP_REPLACE", "REGEXP_REPLACE('John Smith', '(\\w+) (\\w+)', '\\2, \\1')", "Smith, John"},
    {"REGEXP_REPLACE", "REGEXP_REPLACE('aXbxc', 'x', '-', 1, 0, 'i')",
     "netradus: REGEXP_REPLACE cu 6 argumente"},
    {"REGEXP_SUBSTR", "REGEXP_SUBSTR('a,b,,c', '[^,]+', 1, 3)", "c"},
    {"REGEXP_SUBSTR",
     "DECLARE n NUMBER := 2.9; BEGIN KXQ_Result := REGEXP_SUBSTR('a,b,c', '[^,]+', n - 1, n); "
     "KXQ_Result := KXQ_Result || REGEXP_REPLACE('a1b2c3', '[0-9]', '#', n / 2, n); END;",
     "ba1b#c3"},
    {"REGEXP_SUBSTR", "REGEXP_SUBSTR('Ab1', 'b', 1, 1, 'i')",
     "netradus: REGEXP_SUBSTR cu 5 argumente"},
    {"REGEXP_SUBSTR", "REGEXP_SUBSTR('key=val', '(\\w+)=(\\w+)', 1, 1, NULL, 2)",
     "netradus: REGEXP_SUBSTR cu 6 argumente"},
    {"REGEXP_INSTR", "REGEXP_INSTR('ab12', '[0-9]')", "netradus: REGEXP_INSTR"},
    {"REGEXP_COUNT", "REGEXP_COUNT('a1b22c333', '[0-9]+')", "netradus: REGEXP_COUNT"},
    {"REGEXP_LIKE",
     "CASE WHEN REGEXP_LIKE('a' || CHR(10) || 'b', 'a.b', 'n') THEN 'y' ELSE 'n' END",
     "netradus: REGEXP_LIKE cu optiunile n"},
    {"REGEXP_LIKE", "CASE WHEN REGEXP_LIKE('AB', '^ab$', 'ic') THEN 'y' ELSE 'n' END", "n"},
    {"LENGTH",
     "DECLARE c CHAR(6) := 'ab'; BEGIN KXQ_Result := LENGTH(c) || '/' || LENGTH(c || 'x') || '/' "
     "|| UPPER(c) || '|'; END;",
     "6/7/AB    |"},
    {"NULLIF", "NULLIF('a', 'b')", "a"},
    {"SYS_GUID", "LENGTH(SYS_GUID())", "netradus: SYS_GUID"},
    {"USER", "CASE WHEN USER = UPPER(USER) AND LENGTH(USER) > 0 THEN 'upper' END", "upper"},
    {"SYS_CONTEXT", "SYS_CONTEXT('USERENV', 'SESSION_USER')", "netradus: SYS_CONTEXT"},
    {"DUMP", "DUMP('a')", "netradus: DUMP"},
    {"VSIZE", "VSIZE('abc')", "netradus: VSIZE"},
    {"ROWID", "SELECT TO_CHAR(COUNT(ROWID)) INTO KXQ_Result FROM al_rows;", "netradus: ROWID"},
    {"LEVEL", "SELECT TO_CHAR(MAX(LEVEL)) INTO KXQ_Result FROM dual CONNECT BY LEVEL <= 3;",
     "netradus: START WITH ... CONNECT BY"},
    {"''", "CASE WHEN '' IS NULL THEN 'y' ELSE 'n' END", "y"},
    {"''", "v_text := ''; IF v_text IS NULL THEN KXQ_Result := 'null'; END IF;", "null"},
    {"''", "'a' || '' || 'b' || LENGTH('' || '')", "ab"},
    {"''", "DECODE(v_text, '', 'empty', 'full')", "empty"},
    {"''", "CASE WHEN '' = '' THEN 'eq' ELSE 'ne' END", "ne"},
    {"''", "NVL(v_text, '') || 'x'", "x"},
    {"''", "SELECT TO_CHAR(COUNT(*)) INTO KXQ_Result FROM al_rows WHERE s <> '';", "0"},
    {"''",
     "UPDATE al_rows SET s = '' WHERE g = 9; INSERT INTO al_rows (g, s) VALUES (9, ''); SELECT "
     "TO_CHAR(COUNT(*)) INTO KXQ_Result FROM al_rows WHERE s IS NULL AND g = 9; DELETE FROM "
     "al_rows WHERE g = 9;",
     "1"},
    {"''",
     "DECLARE t VARCHAR2(10) := ''; BEGIN KXQ_Result := NVL2(t, 'set', 'unset') || LENGTH(t); END;",
     "unset"},
    {"/", "7 / 2", "3.5"},
    {"/",
     "DECLARE i PLS_INTEGER := 7; j PLS_INTEGER := 2; k PLS_INTEGER; BEGIN k := i / j; KXQ_Result "
     ":= (i / j) || '/' || k; END;",
     "3.5/4"},
    {"/", "SELECT TO_CHAR(MAX(g / 4)) INTO KXQ_Result FROM al_rows;", ".5"},
    {"NUMBER(p,s)", "DECLARE n NUMBER(5,2); BEGIN n := 123.456; KXQ_Result := n; n := 1234; END;",
     "ERR 22003"},
    {"^=", "CASE WHEN 1 ^= 2 THEN 'ne' ELSE 'eq' END", "ne"},
    {"BOOLEAN",
     "DECLARE b BOOLEAN; BEGIN IF b IS NULL THEN KXQ_Result := 'null'; END IF; IF NOT b THEN "
     "KXQ_Result := 'not'; END IF; b := 1 < 2; IF b THEN KXQ_Result := KXQ_Result || '/true'; END "
     "IF; END;",
     "null/true"},
    {"VARCHAR2=",
     "v_text := 'a '; IF v_text = 'a' THEN KXQ_Result := 'eq'; ELSE KXQ_Result := 'ne'; END IF;",
     "ne"},
    {"TRIM",
     "TRIM(LEADING '0' FROM '00120') || '/' || NVL(TRIM('  '), 'null') || '/' || NVL(TRIM(BOTH 'x' "
     "FROM 'xx'), 'null')",
     "120/null/null"},
    {"NO_DATA_FOUND",
     "BEGIN SELECT n INTO v_nothing FROM al_rows WHERE g = 9; KXQ_Result := 'row'; EXCEPTION WHEN "
     "NO_DATA_FOUND THEN KXQ_Result := 'none'; END;",
     "none"},
    {"TOO_MANY_ROWS",
     "BEGIN SELECT n INTO v_nothing FROM al_rows; KXQ_Result := 'row'; EXCEPTION WHEN "
     "TOO_MANY_ROWS THEN KXQ_Result := 'many'; END;",
     "many"},
    {"VARCHAR2(n)",
     "BEGIN v_text := RPAD('x', 25, 'x'); KXQ_Result := 'kept'; EXCEPTION WHEN VALUE_ERROR THEN "
     "KXQ_Result := 'value'; END;",
     "value"},
    {"LPAD", "LPAD('x', 2.9, '*')", "*x"},
    {"SUBSTR", "SUBSTR('abcdef', 2.9, 2.9)", "bc"},
    {"MOD", "MOD(7.5, -2)", "1.5"},
    {"CHR", "ASCII(CHR(200))", "200"},
    {"LTRIM", "LTRIM('xxaxx', 'x') || RTRIM('xxaxx', 'x')", "axxxxa"},
    {"COUNT", "SELECT TO_CHAR(COUNT(DISTINCT g)) INTO KXQ_Result FROM al_rows;", "2"},
    {"AVG", "SELECT TO_CHAR(AVG(DISTINCT g)) INTO KXQ_Result FROM al_rows;", "1.5"},
    // LIKE: no escape character unless ESCAPE names one.
    {"LIKE", "CASE WHEN 'a\\b' LIKE 'a\\b' THEN 'y' ELSE 'n' END", "y"},
    {"LIKE",
     "CASE WHEN 'x%y' LIKE 'x!%%' ESCAPE '!' THEN 'y' ELSE 'n' END || CASE WHEN 'xay' LIKE "
     "'x!%%' ESCAPE '!' THEN 'y' ELSE 'n' END || CASE WHEN 'ab' NOT LIKE 'a_' THEN 'y' ELSE 'n' "
     "END",
     "ynn"},
    {"LIKE", "SELECT TO_CHAR(COUNT(*)) INTO KXQ_Result FROM al_rows WHERE s NOT LIKE 'b%';", "1"},
    {"LIKE",
     "DECLARE c CHAR(4) := 'AB'; BEGIN IF c LIKE 'AB' THEN KXQ_Result := 'x'; ELSIF c LIKE "
     "'AB%' AND c NOT LIKE 'AB' THEN KXQ_Result := 'blanks'; END IF; END;",
     "blanks"},
    // Two text literals are CHARs to Oracle and compare blank-padded; a VARCHAR2 does not.
    {"CHAR=",
     "CASE WHEN 'a ' = 'a' THEN 'eq' ELSE 'ne' END || CASE WHEN 'a' < 'a  ' THEN 'lt' ELSE 'ge' "
     "END",
     "eqge"},
    {"TRUNC", "TRUNC(v_date, 'CC')", "2001-01-01 00:00:00"},
    {"TO_CHAR", "TO_CHAR(v_date, 'W/WW')", "1/10"},

    // Dynamic SQL runs as written: only a literal of words both dialects read alike passes.
    {"EXECUTE IMMEDIATE",
     "EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM al_rows WHERE g = :1 AND s <> ''x''' INTO "
     "v_nothing USING 2; KXQ_Result := v_nothing;",
     "1"},
    {"EXECUTE IMMEDIATE",
     "EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM al_rows WHERE s || ''x'' = ''x''' INTO v_nothing;",
     "netradus: SQL dinamic cu ||"},
    {"EXECUTE IMMEDIATE", "EXECUTE IMMEDIATE 'DELETE FROM al_rows WHERE s = ''''';",
     "netradus: SQL dinamic cu ''"},
    {"EXECUTE IMMEDIATE", "EXECUTE IMMEDIATE 'SELECT NVL(MAX(n), 0) FROM al_rows' INTO v_nothing;",
     "netradus: SQL dinamic cu NVL("},
    {"EXECUTE IMMEDIATE",
     "EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM al_rows WHERE d < SYSDATE' INTO v_nothing;",
     "netradus: SQL dinamic cu SYSDATE"},
    {"EXECUTE IMMEDIATE", "EXECUTE IMMEDIATE 'SELECT SUM(g) / 4 FROM al_rows' INTO v_nothing;",
     "netradus: SQL dinamic cu /"},
    {"EXECUTE IMMEDIATE",
     "v_text := 'SELECT 1 FROM al_rows'; EXECUTE IMMEDIATE v_text INTO v_nothing;",
     "netradus: SQL dinamic construit la rulare"},
    {"OPEN FOR",
     "DECLARE c SYS_REFCURSOR; BEGIN OPEN c FOR 'SELECT s FROM al_rows WHERE g = :g ORDER BY s' "
     "USING 1; FETCH c INTO KXQ_Result; CLOSE c; END;",
     "b"},

    // A named cursor's attributes: locals keep its state; Oracle refuses them on a cursor that
    // is not open (ISOPEN apart); inside a cursor FOR loop they are reported.
    {"c%FOUND",
     "DECLARE CURSOR c IS SELECT g FROM al_rows ORDER BY g; v NUMBER; BEGIN KXQ_Result := CASE "
     "WHEN c%ISOPEN THEN 'open' ELSE 'closed' END; OPEN c; FETCH c INTO v; KXQ_Result := "
     "KXQ_Result || '/' || c%ROWCOUNT; LOOP FETCH c INTO v; EXIT WHEN c%NOTFOUND; END LOOP; "
     "KXQ_Result := KXQ_Result || '/' || c%ROWCOUNT || CASE WHEN c%FOUND THEN 'f' ELSE 'n' END; "
     "CLOSE c; KXQ_Result := KXQ_Result || CASE WHEN c%ISOPEN THEN 'open' ELSE 'closed' END; "
     "END;",
     "closed/1/2nclosed"},
    {"c%FOUND",
     "DECLARE CURSOR c IS SELECT g FROM al_rows; BEGIN OPEN c; CLOSE c; IF c%FOUND THEN "
     "KXQ_Result := 'x'; END IF; END;",
     "ERR 24000"},
    {"c%ROWCOUNT",
     "DECLARE CURSOR c IS SELECT g FROM al_rows; BEGIN KXQ_Result := c%ROWCOUNT; END;",
     "ERR 24000"},
    {"c%ROWCOUNT",
     "DECLARE CURSOR c IS SELECT g FROM al_rows; BEGIN FOR r IN c LOOP KXQ_Result := "
     "c%ROWCOUNT || CASE WHEN c%ISOPEN THEN 'o' END; END LOOP; KXQ_Result := KXQ_Result || "
     "CASE WHEN c%ISOPEN THEN 'open' ELSE 'closed' END; END;",
     "2oclosed"},
};

} // namespace

TEST_F(OraToPGAllowlist, UnshownConstructsComputeOraclesResultOrAreReported)
{
    CreateRows(QStringLiteral("(1, 10, 'b', '2024-01-31 10:00', NULL), (2, -2.5, 'c', "
                              "'2024-02-29 00:00', NULL)"));
    for (const TAllowlistRow &row : kUnshownRows)
        Check(row);
}

// Every name the translation writes as PostgreSQL's own, and every built-in it rewrites, has
// its rows above: a name added to either list without them fails here.
TEST(OraToPGAllowlistRows, EveryListedBuiltinHasRows)
{
    QSet<QString> proven;
    for (const TAllowlistRow &row : kAllowlistRows)
        proven << QString::fromUtf8(row.Construct);
    for (const QStringList *names : {&ProvenBuiltins(), &RewrittenBuiltins()})
        for (const QString &name : *names)
            EXPECT_TRUE(proven.contains(name)) << name.toStdString() << " has no rows";
}

namespace {

// A moment Oracle converts to text, or a text it converts to a DATE, without a format: by the
// session's NLS_DATE_FORMAT (NLS_TIMESTAMP_FORMAT for a TIMESTAMP), Oracle's defaults when the
// setting is empty. v_date is 2024-03-05 14:07:09.
struct TSessionFormatRow
{
    const char *DateFormat;
    TAllowlistRow Row;
};
const TSessionFormatRow kSessionFormatRows[] = {
    {"", {"DATE||", "'Data: ' || v_date || '/' || v_nothing_date || '/'", "Data: 05-MAR-24//"}},
    {"", {"TO_CHAR", "TO_CHAR(TRUNC(v_date) + 1)", "06-MAR-24"}},
    {"",
     {"DATE:=", "v_text := v_date; KXQ_Result := UPPER(v_text) || LENGTH(v_date);", "05-MAR-249"}},
    {"",
     {"DATE||",
      "TO_DATE('1949-06-30', 'YYYY-MM-DD') || '/' || TO_DATE('2049-01-01', "
      "'YYYY-MM-DD')",
      "30-JUN-49/01-JAN-49"}},
    {"",
     {"TIMESTAMP||",
      "DECLARE t TIMESTAMP := TO_TIMESTAMP('2024-03-05 14:07:09', 'YYYY-MM-DD HH24:MI:SS'); "
      "t0 TIMESTAMP := TO_TIMESTAMP('2024-03-05 00:00:00', 'YYYY-MM-DD HH24:MI:SS'); "
      "BEGIN KXQ_Result := t || '/' || t0; END;",
      "05-MAR-24 02.07.09.000000 PM/05-MAR-24 12.00.00.000000 AM"}},
    // A text into a DATE: RR's half-centuries, four digits as they are, a month in any case,
    // NULL; a text of another form, or a day the month has not, is refused.
    {"",
     {"text:=DATE",
      "DECLARE a DATE := '01-JAN-49'; b DATE; c DATE; d DATE; e DATE := v_text; BEGIN b := "
      "'31-dec-50'; c := '05-Mar-1949'; d := UPPER(v_text) || '01-FEB-00'; KXQ_Result := "
      "TO_CHAR(a, 'YYYY-MM-DD HH24:MI:SS') || '/' || TO_CHAR(b, 'YYYY') || '/' || TO_CHAR(c, "
      "'YYYY-MM-DD') || '/' || TO_CHAR(d, 'YYYY') || '/' || NVL(TO_CHAR(e), 'null'); END;",
      "2049-01-01 00:00:00/1950/1949-03-05/2000/null"}},
    {"", {"text:=DATE", "DECLARE d DATE; BEGIN d := '2024-03-05'; END;", "ERR 22007"}},
    {"", {"text:=DATE", "DECLARE d DATE; BEGIN d := '30-FEB-24'; END;", "ERR 22008"}},
    {"", {"text:=DATE", "DECLARE d DATE; BEGIN d := '05-MRZ-24'; END;", "ERR 22007"}},
    {"",
     {"text:=TIMESTAMP", "DECLARE t TIMESTAMP; BEGIN t := '05-MAR-24'; END;",
      "netradus: conversie implicita text in TIMESTAMP"}},
    // A DATE compared with a text reads the text by the session's format.
    {"",
     {"DATE=text",
      "IF v_date > '01-JAN-55' AND '05-MAR-24' < v_date THEN KXQ_Result := 'after'; END IF; "
      "SELECT KXQ_Result || COUNT(*) INTO KXQ_Result FROM al_rows WHERE d > '01-JAN-55';",
      "after1"}},
    {"",
     {"TIMESTAMP=text",
      "DECLARE t TIMESTAMP; BEGIN IF t = '05-MAR-24' THEN KXQ_Result := 'x'; END IF; END;",
      "netradus: conversie implicita text in TIMESTAMP"}},
    // Other formats keep or drop the time of day as they write it.
    {"DD.MM.YYYY HH24:MI:SS", {"DATE||", "'Data: ' || v_date", "Data: 05.03.2024 14:07:09"}},
    {"dd.mm.yyyy hh24:mi:ss",
     {"text:=DATE",
      "DECLARE d DATE; BEGIN d := '05.03.2024 14:07:09'; KXQ_Result := TO_CHAR(d, 'YYYY-MM-DD "
      "HH24:MI:SS'); END;",
      "2024-03-05 14:07:09"}},
    {"YYYY-MM-DD", {"DATE||", "'Data: ' || v_date", "Data: 2024-03-05"}},
    {"YYYY-MM-DD",
     {"text:=DATE",
      "DECLARE d DATE; BEGIN d := '2024-03-05'; KXQ_Result := TO_CHAR(d, 'YYYY-MM-DD "
      "HH24:MI:SS'); END;",
      "2024-03-05 00:00:00"}},
    {"DD/MM/YYYY", {"DATE||", "'Data: ' || v_date", "Data: 05/03/2024"}},
    // A format the helpers do not know is refused, not read otherwise.
    {"DD-MON-YY", {"DATE||", "'Data: ' || v_date", "ERR 22023"}},
    // A moment whose Oracle type the translation does not know is refused.
    {"",
     {"DATE||", "SELECT 'x' || m INTO KXQ_Result FROM (SELECT MAX(d) m FROM al_rows);",
      "ERR 22007"}},
    // An explicit format is not the session's.
    {"", {"TO_CHAR", "TO_CHAR(v_date, 'DD.MM.YYYY')", "05.03.2024"}},
};

} // namespace

TEST_F(OraToPGAllowlist, ImplicitMomentTextFollowsTheSessionFormat)
{
    Value(QStringLiteral("CREATE TEMP TABLE al_rows(d timestamp(0))"));
    Value(QStringLiteral("INSERT INTO al_rows VALUES ('2024-03-05 14:07:09')"));
    for (const TSessionFormatRow &row : kSessionFormatRows) {
        Value(QStringLiteral("SELECT set_config('kxq.nls_date_format', '%1', false)")
                  .arg(QString::fromUtf8(row.DateFormat)));
        SCOPED_TRACE(row.DateFormat);
        Check(row.Row);
    }
}

namespace {

// One classifier of moments serves date arithmetic and the conversions: a column of a known table,
// a field of a table's %ROWTYPE record, a %TYPE local, CAST and SYSTIMESTAMP are known DATEs,
// TIMESTAMPs (of any precision) or TIMESTAMPs WITH TIME ZONE. mo_rows is known to the
// translation; mo_free is not (its columns' types only the server knows). The session writes a
// DATE as 'DD.MM.YYYY HH24:MI:SS' (which PostgreSQL's own input would read month first), a
// TIMESTAMP as 'YYYY-MM-DD HH24:MI:SSXFF'; TZ gives the TIMESTAMP WITH TIME ZONE format.
struct TMomentRow
{
    const char *TzFormat;
    TAllowlistRow Row;
};
const TMomentRow kMomentRows[] = {
    // DATE - TIMESTAMP and TIMESTAMP(3) - TIMESTAMP are intervals, DATE - DATE days, a TIMESTAMP
    // or a moment with a zone plus days a DATE.
    {"",
     {"-",
      "SELECT EXTRACT(DAY FROM (d - t)) || '/' || EXTRACT(HOUR FROM (d - t)) INTO "
      "KXQ_Result FROM mo_rows;",
      "1/11"}},
    {"",
     {"-",
      "SELECT EXTRACT(DAY FROM (t3 - t)) || '/' || EXTRACT(SECOND FROM (t3 - t)) INTO "
      "KXQ_Result FROM mo_rows;",
      "-3/-9.125"}},
    {"", {"-", "SELECT TO_CHAR(ROUND(d - TRUNC(d), 6)) INTO KXQ_Result FROM mo_rows;", ".588299"}},
    {"", {"+", "SELECT TO_CHAR(t + 1) INTO KXQ_Result FROM mo_rows;", "05.03.2024 02:07:09"}},
    {"", {"+", "SELECT (z + 1) || '' INTO KXQ_Result FROM mo_rows;", "06.03.2024 12:00:00"}},
    {"", {"-", "SELECT (t3 - 0.5) || '' INTO KXQ_Result FROM mo_rows;", "29.02.2024 12:00:00"}},
    // NVL, GREATEST and LEAST read a text after a DATE by the session's format.
    {"",
     {"NVL",
      "NVL(v_nothing_date, '07.03.2024 10:00:00') || '/' || GREATEST(v_date, '07.03.2024 "
      "10:00:00') || '/' || LEAST(v_date, '01.03.2024 00:00:00')",
      "07.03.2024 10:00:00/07.03.2024 10:00:00/01.03.2024 00:00:00"}},
    {"",
     {"NVL", "SELECT NVL(t, '2024-03-07') || '' INTO KXQ_Result FROM mo_rows;",
      "netradus: conversie implicita text in TIMESTAMP"}},
    // CURRENT_DATE is a DATE with the time of day.
    {"",
     {"CURRENT_DATE",
      "CASE WHEN CURRENT_DATE - TRUNC(CURRENT_DATE) = SYSDATE - TRUNC(SYSDATE) THEN 'time' END",
      "time"}},
    // Fields of a %ROWTYPE record and %TYPE locals take their columns' types.
    {"",
     {"-",
      "DECLARE r mo_rows%ROWTYPE; BEGIN SELECT * INTO r FROM mo_rows; KXQ_Result := "
      "EXTRACT(HOUR FROM (r.d - r.t)) || '/' || (r.d - 1); END;",
      "11/04.03.2024 14:07:09"}},
    {"",
     {"-",
      "DECLARE a mo_rows.t%TYPE; b mo_rows.d%TYPE; c b%TYPE; BEGIN SELECT t, d INTO a, b "
      "FROM mo_rows; c := b + 1; KXQ_Result := EXTRACT(DAY FROM (b - a)) || '/' || a || '/' "
      "|| (c - b); END;",
      "1/2024-03-04 02:07:09.250000/1"}},
    // A TIMESTAMP is written with its type's digits (TO_TIMESTAMP's are nine), CAST gives its
    // type; a TIMESTAMP(0)'s form is not proven.
    {"",
     {"TIMESTAMP||", "SELECT t3 || '/' || CAST(d AS TIMESTAMP) INTO KXQ_Result FROM mo_rows;",
      "2024-03-01 00:00:00.125/2024-03-05 14:07:09.000000"}},
    {"",
     {"TIMESTAMP||", "'at ' || TO_TIMESTAMP('2024-03-05 14:07:09', 'YYYY-MM-DD HH24:MI:SS')",
      "at 2024-03-05 14:07:09.000000000"}},
    {"",
     {"TIMESTAMP||", "'at ' || CAST(v_date AS TIMESTAMP(0))",
      "netradus: conversie implicita in text a TIMESTAMP(0)"}},
    // A TIMESTAMP WITH TIME ZONE as text by the session's format for it (Oracle's default when
    // unset): concatenated, assigned to a VARCHAR2, passed to a text built-in, and of a column
    // whose type only the server knows.
    {"",
     {"TIMESTAMP WITH TIME ZONE||", "SELECT z || '' INTO KXQ_Result FROM mo_rows;",
      "05-MAR-24 12.00.00.000000 PM +02:00"}},
    {"",
     {"TIMESTAMP WITH TIME ZONE||",
      "DECLARE v VARCHAR2(60); BEGIN v := SYSTIMESTAMP; KXQ_Result := LENGTH(v) || "
      "SUBSTR(SYSTIMESTAMP, 30) || SUBSTR(v, 3, 1); END;",
      "35+02:00-"}},
    {"",
     {"TIMESTAMP WITH TIME ZONE||",
      "SELECT 'x' || m INTO KXQ_Result FROM (SELECT MAX(z) m FROM mo_rows);",
      "x05-MAR-24 12.00.00.000000 PM +02:00"}},
    {"YYYY-MM-DD HH24:MI:SSXFF TZH:TZM",
     {"TIMESTAMP WITH TIME ZONE||", "SELECT z || '' INTO KXQ_Result FROM mo_rows;",
      "2024-03-05 12:00:00.000000 +02:00"}},
    {"DD.MM.YYYY HH24:MI:SSXFF TZR",
     {"TIMESTAMP WITH TIME ZONE||",
      "SELECT 'x' || m INTO KXQ_Result FROM (SELECT MAX(z) m FROM mo_rows);",
      "x05.03.2024 12:00:00.000000 +02:00"}},
    {"YYYY-MM-DD",
     {"TIMESTAMP WITH TIME ZONE||", "SELECT z || '' INTO KXQ_Result FROM mo_rows;", "ERR 22023"}},
    {"",
     {"TIMESTAMP WITH TIME ZONE=text", "IF SYSTIMESTAMP > '01.01.2024 00:00:00' THEN NULL; END IF;",
      "netradus: conversie implicita text in TIMESTAMP WITH TIME ZONE"}},
    // A text SELECTed INTO a DATE local or field is read by the session's format; into a
    // TIMESTAMP it is reported.
    {"",
     {"INTO DATE",
      "DECLARE x DATE; r mo_rows%ROWTYPE; BEGIN SELECT s INTO x FROM mo_rows; "
      "SELECT '07.03.2024 08:00:00' INTO r.d FROM dual; KXQ_Result := TO_CHAR(x, "
      "'YYYY-MM-DD HH24:MI') || '/' || TO_CHAR(r.d, 'YYYY-MM-DD'); END;",
      "2024-03-06 10:00/2024-03-07"}},
    {"",
     {"INTO DATE",
      "DECLARE x DATE; BEGIN SELECT MAX(d) INTO x FROM mo_free; KXQ_Result := TO_CHAR(x); END;",
      "06.03.2024 10:00:00"}},
    {"",
     {"INTO TIMESTAMP", "DECLARE x TIMESTAMP; BEGIN SELECT s INTO x FROM mo_rows; END;",
      "netradus: conversie implicita text in TIMESTAMP"}},
    // A literal compared with a column whose type only the server knows is read as Oracle
    // converts it to that type: a DATE by the session's format, a number exactly, a CHAR
    // blank-padded; with a zone it is refused.
    {"",
     {"=", "SELECT COUNT(*) INTO KXQ_Result FROM mo_free WHERE d = '06.03.2024 10:00:00';", "1"}},
    {"",
     {"BETWEEN",
      "SELECT COUNT(*) INTO KXQ_Result FROM mo_free WHERE d BETWEEN '01.03.2024 00:00:00' AND "
      "'31.03.2024 00:00:00';",
      "1"}},
    {"",
     // Read leniently by DD.MM.YYYY, the text asks for month 24, which Oracle refuses too.
     {"=", "SELECT COUNT(*) INTO KXQ_Result FROM mo_free WHERE d = '2024-03-06';", "ERR 22008"}},
    {"",
     {"=",
      "SELECT COUNT(*) || '/' || SUM(CASE WHEN '1.50' = n THEN 1 END) INTO KXQ_Result FROM "
      "mo_free WHERE c = 'ab' AND s = 'ab';",
      "1/1"}},
    {"",
     {"IN",
      "SELECT COUNT(*) INTO KXQ_Result FROM mo_free WHERE i IN ('3', '2') AND d IN ('06.03.2024 "
      "10:00:00', '07.03.2024 10:00:00');",
      "1"}},
    {"",
     {"=", "SELECT COUNT(*) INTO KXQ_Result FROM mo_free WHERE z = '05.03.2024 12:00:00';",
      "ERR 22007"}},
};

} // namespace

TEST_F(OraToPGAllowlist, MomentsAreClassifiedOnce)
{
    Value(QStringLiteral("SET TimeZone = 'Europe/Bucharest'"));
    Value(QStringLiteral("SET DateStyle = 'ISO, MDY'"));
    Value(QStringLiteral("SET kxq.nls_date_format = 'DD.MM.YYYY HH24:MI:SS'"));
    Value(QStringLiteral("SET kxq.nls_timestamp_format = 'YYYY-MM-DD HH24:MI:SSXFF'"));
    Value(QStringLiteral("CREATE TEMP TABLE al_rows(d timestamp(0))"));
    Value(QStringLiteral("CREATE TEMP TABLE mo_rows(d timestamp(0), t timestamp, t3 timestamp(3), "
                         "z timestamptz, s varchar(20))"));
    Value(QStringLiteral("INSERT INTO mo_rows VALUES ('2024-03-05 14:07:09', '2024-03-04 "
                         "02:07:09.25', '2024-03-01 00:00:00.125', '2024-03-05 12:00+02', "
                         "'06.03.2024 10:00:00')"));
    Value(QStringLiteral("CREATE TEMP TABLE mo_free(d timestamp(0), n numeric, c char(4), s "
                         "varchar(10), i int, z timestamptz)"));
    Value(QStringLiteral("INSERT INTO mo_free VALUES ('2024-03-06 10:00', 1.5, 'ab', 'ab', 2, "
                         "'2024-03-05 12:00+02')"));
    ExtraTables.insert(QStringLiteral("MO_ROWS"),
                       {{QStringLiteral("D"), QStringLiteral("DATE")},
                        {QStringLiteral("T"), QStringLiteral("TIMESTAMP")},
                        {QStringLiteral("T3"), QStringLiteral("TIMESTAMP(3)")},
                        {QStringLiteral("Z"), QStringLiteral("TIMESTAMP WITH TIME ZONE")},
                        {QStringLiteral("S"), QStringLiteral("VARCHAR2(20)")}});
    for (const TMomentRow &row : kMomentRows) {
        Value(QStringLiteral("SELECT set_config('kxq.nls_timestamp_tz_format', '%1', false)")
                  .arg(QString::fromUtf8(row.TzFormat)));
        SCOPED_TRACE(row.TzFormat);
        Check(row.Row);
    }
}

// The literal compared with a column whose type only the server knows leaves the column's index
// usable: the helper is inlined into a value that does not read the column.
TEST_F(OraToPGAllowlist, LiteralComparedWithAColumnOfUnknownTypeKeepsItsIndex)
{
    TOracleToPostGre t(nullptr);
    t.FCurrentFunctionName = QStringLiteral("KX_HARNESS");
    t.FXmlDoc->Xml =
        OraParser::ParseToXml(QStringLiteral("BEGIN\n  SELECT COUNT(*) INTO KXQ_Result FROM mo_idx "
                                             "WHERE d = '06.03.2024 10:00:00' AND n = '15' AND s = "
                                             "'k15';\nEND;"))
            .toUtf8();
    t.XmlToPostgres();
    ASSERT_TRUE(t.FWarnings.isEmpty()) << t.FWarnings.join(u'\n').toStdString();
    const QString translated = OraToPGFixture::Lines(*t.FPGOutput).join(u'\n');
    const qsizetype where = translated.indexOf(QStringLiteral("WHERE"));
    ASSERT_GE(where, 0) << translated.toStdString();
    const QString condition = translated.mid(where).section(u';', 0, 0);
    Value(QStringLiteral("SET kxq.nls_date_format = 'DD.MM.YYYY HH24:MI:SS'"));
    for (const QString &line : HelperDefinitions(condition))
        Value(line);
    Value(QStringLiteral("CREATE FUNCTION pg_temp.mo_plan(q text) RETURNS text LANGUAGE plpgsql AS "
                         "$f$ DECLARE r text; o text := ''; BEGIN FOR r IN EXECUTE 'EXPLAIN ' || q "
                         "LOOP o := o || r || ' '; END LOOP; RETURN o; END $f$"));
    for (const char *column : {"d", "n", "s"}) {
        const QString name = QString::fromLatin1(column);
        Value(QStringLiteral("CREATE TEMP TABLE mo_idx(d timestamp(0), n numeric, s varchar(10))"));
        Value(QStringLiteral("INSERT INTO mo_idx SELECT timestamp '2024-03-01' + g * interval '1 "
                             "hour', g, 'k' || g FROM generate_series(1, 5000) g"));
        Value(QStringLiteral("CREATE INDEX ON mo_idx(%1)").arg(name));
        Value(QStringLiteral("ANALYZE mo_idx"));
        const QString plan =
            Value(QStringLiteral("SELECT pg_temp.mo_plan($q$SELECT * FROM mo_idx ") + condition +
                  QStringLiteral("$q$)"));
        EXPECT_TRUE(plan.contains(QStringLiteral("Index")))
            << name.toStdString() << ": " << plan.toStdString();
        Value(QStringLiteral("DROP TABLE mo_idx"));
    }
}

namespace {

// The built-ins that choose among their arguments convert them as Oracle does: DECODE to its
// first search's type for comparing and its first result's type for the result (a text where
// that is NULL), NVL to its first value's, NVL2 to its second's, GREATEST and LEAST to their
// first's; COALESCE and CASE refuse values of different type classes. Columns of al_rows (g, n
// numbers, s a text, d a DATE) have their types known; those of al_free are known only to the
// server.
const TAllowlistRow kChoosingRows[] = {
    {"DECODE", "DECODE(1, 1, 5, 'x')", "5"},
    {"DECODE", "DECODE(2, 1, 5, 'x')", "ERR 22P02"},
    {"DECODE", "DECODE(2, 1, 5, '7')", "7"},
    {"DECODE", "DECODE(1, 1, 'a', 0.5)", "a"},
    {"DECODE", "DECODE(2, 1, 'a', 0.5)", ".5"},
    {"DECODE", "DECODE(2, 1, 'a', -0.25)", "-.25"},
    {"DECODE", "DECODE(2, 1, NULL, 10)", "10"},
    {"DECODE", "DECODE(2, 1, 'a', v_date)", "05.03.2024"},
    {"DECODE", "DECODE('5', 5.0, 'num', 'text')", "num"},
    {"DECODE", "DECODE(5, '5.0', 'num', 'text')", "text"},
    {"DECODE", "DECODE(v_text, '', 'empty', 'full')", "empty"},
    {"DECODE", "DECODE(v_nothing, NULL, 'null', 0, 'zero', 'other')", "null"},
    {"DECODE", "DECODE(0, NULL, 'null', 0, 'zero', 'other')", "zero"},
    {"DECODE", "DECODE(1, 1, 5, v_date)", "netradus: DECODE cu tipuri incompatibile"},
    {"DECODE", "SELECT TO_CHAR(MAX(DECODE(g, 1, n, s))) INTO KXQ_Result FROM al_rows WHERE g = 1;",
     "10"},
    {"DECODE",
     "SELECT MAX(DECODE(g, 2, s, n)) INTO KXQ_Result FROM al_rows WHERE g = 1 AND n IS NOT "
     "NULL;",
     "10"},
    {"DECODE", "SELECT MAX(DECODE(k, 1, t, v)) INTO KXQ_Result FROM al_free WHERE k = 2;", ".5"},
    {"DECODE", "SELECT MAX(DECODE(k, 2, v, t)) INTO KXQ_Result FROM al_free;", "ERR 22P02"},
    {"DECODE", "SELECT TO_CHAR(SUM(DECODE(k, 1, v, '2'))) INTO KXQ_Result FROM al_free;", "4.5"},
    {"DECODE", "SELECT MAX(DECODE(t, 'x', 'y', 'n')) INTO KXQ_Result FROM al_free;", "y"},
    {"DECODE", "SELECT TO_CHAR(SUM(DECODE(g, 1, NULL, n))) INTO KXQ_Result FROM al_rows;", "0"},
    {"DECODE",
     "SELECT MAX(DECODE(g, 1, NULL, n)) || '/' || TO_CHAR(AVG(DISTINCT DECODE(g, 1, NULL, "
     "n))) INTO KXQ_Result FROM al_rows;",
     "0/0"},
    {"DECODE", "DECODE(v_nothing, 1, NULL, 0.5) || 'x'", ".5x"},
    {"NVL", "NVL(v_nothing, '12')", "12"},
    {"NVL", "NVL(v_nothing, 'x')", "ERR 22P02"},
    {"NVL", "NVL(v_text, 0.5)", ".5"},
    {"NVL", "NVL(v_nothing_date, '01.02.2024') + 1", "02.02.2024"},
    {"NVL", "SELECT MAX(NVL(t, v)) INTO KXQ_Result FROM al_free WHERE k = 2;", ".5"},
    {"NVL2", "NVL2(1, 5, '6')", "5"},
    {"NVL2", "NVL2(v_nothing, 5, '6')", "6"},
    {"NVL2", "NVL2(v_nothing, 'a', 0.5)", ".5"},
    {"GREATEST", "GREATEST('10', 9)", "9"},
    {"GREATEST", "GREATEST(10, '9')", "10"},
    {"LEAST", "LEAST('10', 9)", "10"},
    {"LEAST", "LEAST(v_date, '01.01.2024')", "01.01.2024"},
    {"GREATEST", "SELECT MAX(GREATEST(t, v)) INTO KXQ_Result FROM al_free WHERE k = 1;", "x"},
    {"COALESCE", "COALESCE(v_nothing, '5')", "netradus: COALESCE cu tipuri incompatibile"},
    {"COALESCE", "COALESCE(v_nothing, 5, NULL)", "5"},
    {"COALESCE", "SELECT COALESCE(MAX(v), '5') INTO KXQ_Result FROM al_free WHERE k = 9;",
     "ERR 42804"},
    {"COALESCE", "SELECT COALESCE(MAX(t), 'none') INTO KXQ_Result FROM al_free WHERE k = 9;",
     "none"},
    {"CASE", "CASE WHEN v_nothing IS NULL THEN 1 ELSE '2' END",
     "netradus: CASE cu tipuri incompatibile"},
    {"CASE", "SELECT MAX(CASE WHEN k = 1 THEN v ELSE '0' END) INTO KXQ_Result FROM al_free;",
     "ERR 42804"},
    {"CASE", "CASE WHEN v_nothing IS NULL THEN 'y' ELSE '' END", "y"},
};

} // namespace

TEST_F(OraToPGAllowlist, ChoosingBuiltinsConvertAsOracle)
{
    Value(QStringLiteral("SET kxq.nls_date_format = 'DD.MM.YYYY'"));
    Value(QStringLiteral("CREATE TEMP TABLE al_rows(g int, n numeric, s varchar(20), d "
                         "timestamp(0), z timestamptz)"));
    Value(QStringLiteral("INSERT INTO al_rows VALUES (1, 10, 'b', NULL, NULL), (2, 0, 'c', NULL, "
                         "NULL)"));
    Value(QStringLiteral("CREATE TEMP TABLE al_free(k int, v numeric, t varchar(20))"));
    Value(QStringLiteral("INSERT INTO al_free VALUES (1, 2.5, 'x'), (2, 0.5, NULL)"));
    for (const TAllowlistRow &row : kChoosingRows)
        Check(row);
}

namespace {

// Oracle's reading of a text by a format without FX (TO_DATE, TO_TIMESTAMP, and a text going
// into a DATE by the session's format DD.MM.YYYY): other punctuation, none where the digits are
// all there, leading zeros missing, a month's name for MON, MONTH or MM, four digits for RR,
// trailing time missing; FX reads exactly. Years by RR around the half century, as of 2026.
const TAllowlistRow kLenientDateRows[] = {
    {"TO_DATE", "TO_CHAR(TO_DATE('5/3/2024', 'DD-MM-YYYY'), 'YYYY-MM-DD')", "2024-03-05"},
    {"TO_DATE", "TO_CHAR(TO_DATE('05032024', 'DD-MM-YYYY'), 'YYYY-MM-DD')", "2024-03-05"},
    {"TO_DATE", "TO_CHAR(TO_DATE('05-MARCH-2024', 'DD-MON-YYYY'), 'YYYY-MM-DD')", "2024-03-05"},
    {"TO_DATE", "TO_CHAR(TO_DATE('05 Mar 2024', 'DD MONTH YYYY'), 'YYYY-MM-DD')", "2024-03-05"},
    {"TO_DATE", "TO_CHAR(TO_DATE('05-mar-2024', 'DD-MM-YYYY'), 'YYYY-MM-DD')", "2024-03-05"},
    {"TO_DATE", "TO_CHAR(TO_DATE('29.02.2024', 'DD.MM.YYYY HH24:MI:SS'), 'YYYY-MM-DD HH24:MI')",
     "2024-02-29 00:00"},
    {"TO_DATE", "TO_CHAR(TO_DATE('31.12.2024 7:5', 'DD.MM.YYYY HH24:MI'), 'YYYY-MM-DD HH24:MI')",
     "2024-12-31 07:05"},
    {"TO_DATE", "TO_CHAR(TO_DATE('01.01.49', 'DD.MM.RR'), 'YYYY')", "2049"},
    {"TO_DATE", "TO_CHAR(TO_DATE('01.01.50', 'DD.MM.RR'), 'YYYY')", "1950"},
    {"TO_DATE", "TO_CHAR(TO_DATE('01.01.1949', 'DD.MM.RR'), 'YYYY')", "1949"},
    {"TO_DATE", "TO_CHAR(TO_DATE('01.01.50', 'DD.MM.YY'), 'YYYY')", "2050"},
    {"TO_DATE", "TO_CHAR(TO_DATE('1.1.24', 'DD.MM.YYYY'), 'YYYY')", "0024"},
    {"TO_DATE", "TO_CHAR(TO_DATE('2:30 PM', 'HH:MI AM'), 'DD HH24:MI')", "01 14:30"},
    {"TO_DATE", "TO_CHAR(TO_DATE('2024', 'YYYY'), 'DD')", "01"},
    {"TO_DATE", "TO_CHAR(TO_DATE('05-03-2024', 'FXDD-MM-YYYY'), 'YYYY-MM-DD')", "2024-03-05"},
    {"TO_DATE", "TO_DATE('5-3-2024', 'FXDD-MM-YYYY')", "ERR 22007"},
    {"TO_DATE", "TO_DATE('05/03/2024', 'FXDD-MM-YYYY')", "ERR 22007"},
    {"TO_DATE", "TO_DATE('29.02.2023', 'DD.MM.YYYY')", "ERR 22008"},
    {"TO_DATE", "TO_DATE('31.04.2024', 'DD.MM.YYYY')", "ERR 22008"},
    {"TO_DATE", "TO_DATE('01.13.2024', 'DD.MM.YYYY')", "ERR 22008"},
    {"TO_DATE", "TO_DATE('00.01.2024', 'DD.MM.YYYY')", "ERR 22008"},
    {"TO_DATE", "TO_DATE('14:00', 'HH:MI')", "ERR 22008"},
    {"TO_DATE", "TO_DATE('05.03', 'DD.MM.YYYY')", "ERR 22007"},
    {"TO_DATE", "TO_DATE('05.03.2024 x', 'DD.MM.YYYY')", "ERR 22007"},
    {"TO_DATE", "TO_DATE('05.MRZ.2024', 'DD.MON.YYYY')", "ERR 22007"},
    {"TO_DATE", "TO_DATE('', 'DD.MM.YYYY')", "<null>"},
    {"TO_DATE", "TO_DATE(v_text, 'DD.MM.YYYY')", "<null>"},
    {"TO_DATE", "TO_CHAR(TO_DATE(20240305, 'YYYYMMDD'), 'YYYY-MM-DD')", "2024-03-05"},
    {"TO_DATE", "TO_CHAR(TO_DATE('5.3.2024'), 'YYYY-MM-DD')", "2024-03-05"},
    {"TO_TIMESTAMP", "TO_TIMESTAMP('5.3.2024')", "netradus: TO_TIMESTAMP fara format"},
    {"TO_DATE",
     "v_text := 'DD/MM/YYYY'; KXQ_Result := TO_CHAR(TO_DATE('5.3.2024', v_text), "
     "'YYYY-MM-DD');",
     "2024-03-05"},
    {"TO_DATE", "TO_DATE('05.03.2024', 'DD.MM.YYYY FF')",
     "netradus: TO_DATE cu formatul 'DD.MM.YYYY FF'"},
    {"TO_TIMESTAMP",
     "TO_CHAR(TO_TIMESTAMP('5.3.2024 14:07:09.25', 'DD.MM.YYYY HH24:MI:SS.FF'), 'YYYY-MM-DD "
     "HH24:MI:SS') || '/' || TO_CHAR(EXTRACT(SECOND FROM TO_TIMESTAMP('5.3.2024 14:07:09.25', "
     "'DD.MM.YYYY HH24:MI:SS.FF')))",
     "2024-03-05 14:07:09/9.25"},
    {"text:=DATE",
     "DECLARE d DATE; BEGIN d := '5-3-2024'; KXQ_Result := TO_CHAR(d, 'YYYY-MM-DD'); END;",
     "2024-03-05"},
    {"text:=DATE",
     "DECLARE d DATE; BEGIN d := '05 March 2024'; KXQ_Result := TO_CHAR(d, 'YYYY-MM-DD'); END;",
     "2024-03-05"},
    {"text:=DATE", "DECLARE d DATE; BEGIN d := '30.02.2024'; END;", "ERR 22008"},
    {"text:=DATE", "DECLARE d DATE; BEGIN d := 'tomorrow'; END;", "ERR 22007"},
};

} // namespace

TEST_F(OraToPGAllowlist, TextReadAsDateLenientlyAsOracle)
{
    Value(QStringLiteral("SET kxq.nls_date_format = 'DD.MM.YYYY'"));
    Value(QStringLiteral("CREATE TEMP TABLE al_rows(d timestamp(0))"));
    for (const TAllowlistRow &row : kLenientDateRows)
        Check(row);
}
