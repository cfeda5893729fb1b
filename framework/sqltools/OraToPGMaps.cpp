// The maps of types, names and calls: what PostgreSQL calls an Oracle type or name, and how a
// call is written there, built-ins in their PostgreSQL form and translated functions in the
// calling convention of the translated code (a leading result parameter, every parameter
// present, the result read back with a sub-select).

#include "framework/sqltools/OraToPGTools.h"

#include "framework/data/KvxDBTables.h"

namespace {

QString Compact(const QString &type)
{
    QString out = type.toUpper();
    out.remove(u' ');
    return out;
}

bool IsInt32Literal(const QString &text)
{
    bool ok = false;
    text.toInt(&ok, 10);
    return ok && !text.isEmpty() && (text.at(0).isDigit() || text.at(0) == u'-');
}

// Oracle's text built-ins read a number argument as its text (TO_CHAR's form); PostgreSQL's
// take no number.
bool IsTextBuiltin(const QString &name)
{
    static const QSet<QString> names = {
        QStringLiteral("LPAD"),   QStringLiteral("RPAD"),    QStringLiteral("SUBSTR"),
        QStringLiteral("LENGTH"), QStringLiteral("REPLACE"), QStringLiteral("TRANSLATE"),
        QStringLiteral("UPPER"),  QStringLiteral("LOWER"),   QStringLiteral("INITCAP"),
        QStringLiteral("LTRIM"),  QStringLiteral("RTRIM"),   QStringLiteral("INSTR")};
    return names.contains(name);
}

// The built-ins whose result Oracle gives as NULL where PostgreSQL gives the empty text.
bool CanGiveEmptyText(const QString &name)
{
    static const QSet<QString> names = {QStringLiteral("LPAD"),    QStringLiteral("RPAD"),
                                        QStringLiteral("REPLACE"), QStringLiteral("TRANSLATE"),
                                        QStringLiteral("LTRIM"),   QStringLiteral("RTRIM")};
    return names.contains(name);
}

// What an argument becomes on the PostgreSQL side of a built-in, by its 1-based position.
QString ArgumentRule(const QString &name, int position, const QString &argument)
{
    if (position == 1 && IsTextBuiltin(name) && !IsTextLiteral(argument))
        return OracleText(argument);
    // A pad length PostgreSQL takes as an integer; Oracle truncates a fraction.
    if ((name == u"LPAD" || name == u"RPAD") && position == 2 && !IsInt32Literal(argument))
        return QStringLiteral("trunc(") + argument + QStringLiteral(")::int");
    // Oracle's REPLACE reads a NULL search or replacement as nothing to find or to put.
    if (name == u"REPLACE" && position > 1 && !IsTextLiteral(argument))
        return QStringLiteral("coalesce(") + argument + QStringLiteral(", '')");
    // Oracle computes them in decimal; PostgreSQL takes an integer argument into binary
    // floating point.
    static const QSet<QString> decimal = {QStringLiteral("EXP"),  QStringLiteral("LN"),
                                          QStringLiteral("LOG"),  QStringLiteral("POWER"),
                                          QStringLiteral("SQRT"), QStringLiteral("SIGN"),
                                          QStringLiteral("CEIL"), QStringLiteral("FLOOR")};
    if (decimal.contains(name))
        return u'(' + argument + QStringLiteral(")::numeric");
    if (name == u"PKG_CARNETEDOC_SOLVENUMARDOC" && position == 2)
        return u'(' + argument + QStringLiteral(")::character varying");
    return argument;
}

// Oracle built-ins that PostgreSQL has no function of the same name for, and which no rule
// rewrites: kept by name, they make the server refuse the translation.
bool IsBuiltinWithoutCounterpart(const QString &name)
{
    static const QStringList names = {
        QStringLiteral("INSTRB"), QStringLiteral("SYS_GUID"), QStringLiteral("USERENV"),
        QStringLiteral("SYS_CONTEXT"), QStringLiteral("LNNVL"), QStringLiteral("NANVL"),
        QStringLiteral("REMAINDER"), QStringLiteral("EMPTY_CLOB"), QStringLiteral("EMPTY_BLOB"),
        QStringLiteral("RAWTOHEX"), QStringLiteral("HEXTORAW"), QStringLiteral("NLS_UPPER"),
        QStringLiteral("NLS_LOWER"), QStringLiteral("WM_CONCAT"), QStringLiteral("SUBSTRB"),
        QStringLiteral("LENGTHB"), QStringLiteral("TO_CLOB"), QStringLiteral("TO_BLOB"),
        QStringLiteral("DUMP"), QStringLiteral("VSIZE"), QStringLiteral("SOUNDEX"),
        QStringLiteral("SYS_CONNECT_BY_PATH"), QStringLiteral("RAISE_APPLICATION_ERROR"),
        QStringLiteral("SQLERRM"), QStringLiteral("SQLCODE"),
        // Computed by PostgreSQL in binary floating point, or not proven alike on their edges.
        QStringLiteral("ACOS"), QStringLiteral("ASIN"), QStringLiteral("ATAN"),
        QStringLiteral("ATAN2"), QStringLiteral("COS"), QStringLiteral("COSH"),
        QStringLiteral("SIN"), QStringLiteral("SINH"), QStringLiteral("TAN"),
        QStringLiteral("TANH"), QStringLiteral("CORR"), QStringLiteral("COVAR_POP"),
        QStringLiteral("COVAR_SAMP"), QStringLiteral("CUME_DIST"), QStringLiteral("PERCENT_RANK"),
        QStringLiteral("NTH_VALUE"), QStringLiteral("REGEXP_COUNT"), QStringLiteral("REGEXP_INSTR"),
        QStringLiteral("WIDTH_BUCKET")};
    // Oracle's supplied packages have no PostgreSQL schema of their name.
    return names.contains(name) || name.startsWith(u"DBMS_") || name.startsWith(u"UTL_");
}

} // namespace

// The allowlist: the Oracle built-ins written as PostgreSQL's function of the same name (after
// the argument rules above), because PostgreSQL computes Oracle's result with them on NULL, the
// empty text (NULL in Oracle), zero, negatives, scale, blanks and moments. Each name has its
// rows in tests/framework/oratopg_allowlist_test.cpp, which fails for a name without any. A
// result that decimal cannot hold exactly (AVG, SQRT, a power with a fraction) has PostgreSQL's
// precision, 16 significant digits or more, where Oracle keeps 38.
const QStringList &ProvenBuiltins()
{
    static const QStringList names = {
        QStringLiteral("ABS"),         QStringLiteral("ASCII"),      QStringLiteral("AVG"),
        QStringLiteral("CEIL"),        QStringLiteral("CHR"),        QStringLiteral("COALESCE"),
        QStringLiteral("COUNT"),       QStringLiteral("DENSE_RANK"), QStringLiteral("EXP"),
        QStringLiteral("FIRST_VALUE"), QStringLiteral("FLOOR"),      QStringLiteral("INITCAP"),
        QStringLiteral("LAG"),         QStringLiteral("LAST_VALUE"), QStringLiteral("LEAD"),
        QStringLiteral("LENGTH"),      QStringLiteral("LN"),         QStringLiteral("LOG"),
        QStringLiteral("LOWER"),       QStringLiteral("LPAD"),       QStringLiteral("LTRIM"),
        QStringLiteral("MAX"),         QStringLiteral("MIN"),        QStringLiteral("NTILE"),
        QStringLiteral("NULLIF"),      QStringLiteral("NVL"),        QStringLiteral("POWER"),
        QStringLiteral("RANK"),        QStringLiteral("REPLACE"),    QStringLiteral("ROW_NUMBER"),
        QStringLiteral("RPAD"),        QStringLiteral("RTRIM"),      QStringLiteral("SIGN"),
        QStringLiteral("SQRT"),        QStringLiteral("STDDEV_POP"), QStringLiteral("STDDEV_SAMP"),
        QStringLiteral("SUM"),         QStringLiteral("TRANSLATE"),  QStringLiteral("UPPER"),
        QStringLiteral("VAR_POP"),     QStringLiteral("VAR_SAMP")};
    return names;
}

// The built-ins a rule of TranslateBuiltinFunction or a helper function (kHelpers) writes with
// Oracle's semantics; their rows stand beside the allowlist's.
const QStringList &RewrittenBuiltins()
{
    static const QStringList names = {
        QStringLiteral("ADD_MONTHS"),    QStringLiteral("BITAND"),
        QStringLiteral("CONCAT"),        QStringLiteral("DECODE"),
        QStringLiteral("GREATEST"),      QStringLiteral("INSTR"),
        QStringLiteral("LAST_DAY"),      QStringLiteral("LEAST"),
        QStringLiteral("LISTAGG"),       QStringLiteral("MEDIAN"),
        QStringLiteral("MOD"),           QStringLiteral("MONTHS_BETWEEN"),
        QStringLiteral("NEXT_DAY"),      QStringLiteral("NVL2"),
        QStringLiteral("REGEXP_LIKE"),   QStringLiteral("REGEXP_REPLACE"),
        QStringLiteral("REGEXP_SUBSTR"), QStringLiteral("ROUND"),
        QStringLiteral("STDDEV"),        QStringLiteral("STRAGG3200"),
        QStringLiteral("SUBSTR"),        QStringLiteral("TO_CHAR"),
        QStringLiteral("TO_DATE"),       QStringLiteral("TO_NUMBER"),
        QStringLiteral("TO_TIMESTAMP"),  QStringLiteral("TRUNC"),
        QStringLiteral("VARIANCE")};
    return names;
}

namespace {

// The helper functions the translation calls where PostgreSQL has no expression of Oracle's
// result; each is written into the translation that calls it, replaced if it exists.
struct THelper
{
    const char *Name;
    const char *Definition;
};
const THelper kHelpers[] = {
    {"kxq_into(",
     // A value going into a column: the column's type (target, a NULL of it) decides, as
     // Oracle's conversion does, whether a number is written as TO_CHAR writes it or stays a
     // number. Every other value comes back as it went in, so the column takes it as it would
     // without the helper: integers (written alike) and text by exact overloads, which a
     // literal without a type also picks, anything else (moments, floats, ...) by the last.
     "CREATE OR REPLACE FUNCTION kxq_into(target anyelement, v numeric) RETURNS anyelement "
     "LANGUAGE plpgsql STABLE AS $kxq$ BEGIN IF (SELECT typcategory FROM pg_type WHERE oid = "
     "pg_typeof(target)) = 'S' THEN RETURN kxq_char(v); END IF; RETURN v; END $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_into(target anyelement, v smallint) RETURNS smallint "
     "LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_into(target anyelement, v integer) RETURNS integer "
     "LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_into(target anyelement, v bigint) RETURNS bigint "
     "LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_into(target anyelement, v text) RETURNS text "
     "LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_into(target anyelement, v anycompatible) RETURNS "
     "anycompatible LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;"},
    {"kxq_char(",
     // TO_CHAR's default form of a number: no leading zero before the point, no trailing
     // zeros after it; Oracle has no empty text.
     "CREATE OR REPLACE FUNCTION kxq_char(v numeric) RETURNS text LANGUAGE sql IMMUTABLE AS "
     "$kxq$ SELECT regexp_replace(CASE WHEN strpos(v::text, '.') > 0 THEN "
     "rtrim(rtrim(v::text, '0'), '.') ELSE v::text END, '^(-?)0\\.', '\\1.') $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_char(v text) RETURNS text LANGUAGE sql IMMUTABLE AS "
     "$kxq$ SELECT NULLIF(v, '') $kxq$;\n"
     // A moment whose Oracle type (DATE or TIMESTAMP, written by different session formats)
     // the translation does not know: refused rather than written in either form.
     "CREATE OR REPLACE FUNCTION kxq_char(v timestamp) RETURNS text LANGUAGE plpgsql IMMUTABLE "
     "AS $kxq$ BEGIN IF v IS NULL THEN RETURN NULL; END IF; RAISE EXCEPTION 'conversie implicita "
     "in text a unei valori % de tip Oracle necunoscut (DATE sau TIMESTAMP): scrieti TO_CHAR cu "
     "format', v USING ERRCODE = '22007'; END $kxq$;\n"
     // A CHAR keeps its blanks, which PostgreSQL's cast to text drops and its output keeps.
     "CREATE OR REPLACE FUNCTION kxq_char(v bpchar) RETURNS text LANGUAGE sql IMMUTABLE AS "
     "$kxq$ SELECT CASE WHEN v IS NOT NULL THEN concat(v) END $kxq$;\n"
     // A moment with a zone is Oracle's TIMESTAMP WITH TIME ZONE, of six digits unless its
     // type is known where it is converted.
     "CREATE OR REPLACE FUNCTION kxq_char(v timestamptz) RETURNS text LANGUAGE plpgsql STABLE "
     "AS $kxq$ BEGIN RETURN kxq_timestamp_tz_text(v); END $kxq$;"},
    {"kxq_nls_",
     // The session's formats, which Oracle's implicit conversions of moments read: settings
     // kxq.nls_date_format and kxq.nls_timestamp_format, Oracle's defaults when unset, month
     // names in English. For the date: PostgreSQL's pattern, the pattern of a text it reads
     // (upper case) and the order of day, month and year in it (R: a year by the RR rule). A
     // format not listed is refused, not read otherwise.
     "CREATE OR REPLACE FUNCTION kxq_nls_date() RETURNS text[] LANGUAGE plpgsql STABLE AS $kxq$ "
     "DECLARE f text := upper(btrim(coalesce(NULLIF(current_setting('kxq.nls_date_format', "
     "true), ''), 'DD-MON-RR'))); d text := regexp_replace(f, ' HH24:MI:SS$', ''); r text[]; "
     "BEGIN r := CASE d WHEN 'DD-MON-RR' THEN ARRAY['DD-MON-YY', "
     "'(\\d{2})-([A-Z]{3})-(\\d{2}|\\d{4})', 'DMR'] WHEN 'DD-MON-YYYY' THEN ARRAY[d, "
     "'(\\d{2})-([A-Z]{3})-(\\d{4})', 'DMY'] WHEN 'DD.MM.YYYY' THEN ARRAY[d, "
     "'(\\d{2})\\.(\\d{2})\\.(\\d{4})', 'DMY'] WHEN 'DD/MM/YYYY' THEN ARRAY[d, "
     "'(\\d{2})/(\\d{2})/(\\d{4})', 'DMY'] WHEN 'YYYY-MM-DD' THEN ARRAY[d, "
     "'(\\d{4})-(\\d{2})-(\\d{2})', 'YMD'] END; IF r IS NULL THEN RAISE EXCEPTION "
     "'NLS_DATE_FORMAT % fara corespondent', f USING ERRCODE = '22023'; END IF; IF d <> f THEN "
     "r[1] := r[1] || ' HH24:MI:SS'; r[2] := r[2] || ' (\\d{2}):(\\d{2}):(\\d{2})'; END IF; "
     "r[2] := '^' || r[2] || '$'; RETURN r || f; END $kxq$;\n"
     // A TIMESTAMP's format: PostgreSQL's pattern of one Oracle format (what names it in a
     // refusal), the session's TIMESTAMP format, and its TIMESTAMP WITH TIME ZONE format, whose
     // zone (TZR or TZH:TZM) PostgreSQL writes as the offset it holds.
     "CREATE OR REPLACE FUNCTION kxq_nls_stamp(f text, what text) RETURNS text LANGUAGE plpgsql "
     "IMMUTABLE AS $kxq$ DECLARE r text := CASE f WHEN 'DD-MON-RR HH.MI.SSXFF AM' THEN "
     "'DD-MON-YY HH12.MI.SS.US AM' WHEN 'YYYY-MM-DD HH24:MI:SS' THEN 'YYYY-MM-DD HH24:MI:SS' "
     "WHEN 'YYYY-MM-DD HH24:MI:SSXFF' THEN 'YYYY-MM-DD HH24:MI:SS.US' WHEN 'YYYY-MM-DD "
     "HH24:MI:SS.FF' THEN 'YYYY-MM-DD HH24:MI:SS.US' WHEN 'DD.MM.YYYY HH24:MI:SSXFF' THEN "
     "'DD.MM.YYYY HH24:MI:SS.US' END; BEGIN IF r IS NULL THEN RAISE EXCEPTION '% % fara "
     "corespondent', what, f USING ERRCODE = '22023'; END IF; RETURN r; END $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_nls_timestamp() RETURNS text LANGUAGE sql STABLE AS $kxq$ "
     "SELECT kxq_nls_stamp(upper(btrim(coalesce(NULLIF(current_setting("
     "'kxq.nls_timestamp_format', true), ''), 'DD-MON-RR HH.MI.SSXFF AM'))), "
     "'NLS_TIMESTAMP_FORMAT') $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_nls_timestamp_tz() RETURNS text LANGUAGE plpgsql STABLE AS "
     "$kxq$ DECLARE f text := upper(btrim(coalesce(NULLIF(current_setting("
     "'kxq.nls_timestamp_tz_format', true), ''), 'DD-MON-RR HH.MI.SSXFF AM TZR'))); z text[] "
     ":= regexp_match(f, '^(.*) (TZR|TZH:TZM)$'); BEGIN IF z IS NULL THEN RAISE EXCEPTION "
     "'NLS_TIMESTAMP_TZ_FORMAT % fara corespondent', f USING ERRCODE = '22023'; END IF; RETURN "
     "kxq_nls_stamp(z[1], 'NLS_TIMESTAMP_TZ_FORMAT') || ' TZH:TZM'; END $kxq$;\n"
     // The fractions of a pattern written with d digits, as Oracle writes a TIMESTAMP(d)'s
     // (PostgreSQL holds six; more are zeros).
     "CREATE OR REPLACE FUNCTION kxq_nls_digits(p text, d int) RETURNS text LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT replace(p, '.US', CASE WHEN d BETWEEN 1 AND 6 THEN '.FF' || d "
     "ELSE '.US' || repeat('0', d - 6) END) $kxq$;"},
    {"kxq_date_text(",
     // A DATE written as text where Oracle converts it without a format: by the session's.
     "CREATE OR REPLACE FUNCTION kxq_date_text(v timestamp) RETURNS text LANGUAGE sql STABLE AS "
     "$kxq$ SELECT to_char(v, (kxq_nls_date())[1]) $kxq$;"},
    {"kxq_timestamp_text(",
     // A TIMESTAMP likewise, by the session's timestamp format, its fractions with as many
     // digits as its type's precision (six without one).
     "CREATE OR REPLACE FUNCTION kxq_timestamp_text(v timestamp, d int) RETURNS text LANGUAGE "
     "sql STABLE AS $kxq$ SELECT to_char(v, kxq_nls_digits(kxq_nls_timestamp(), d)) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_timestamp_text(v timestamp) RETURNS text LANGUAGE sql "
     "STABLE AS $kxq$ SELECT kxq_timestamp_text(v, 6) $kxq$;"},
    {"kxq_timestamp_tz_text(",
     // A TIMESTAMP WITH TIME ZONE by the session's format for it, at the session's time zone.
     "CREATE OR REPLACE FUNCTION kxq_timestamp_tz_text(v timestamptz, d int) RETURNS text "
     "LANGUAGE sql STABLE AS $kxq$ SELECT to_char(v, kxq_nls_digits(kxq_nls_timestamp_tz(), d)) "
     "$kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_timestamp_tz_text(v timestamptz) RETURNS text LANGUAGE sql "
     "STABLE AS $kxq$ SELECT kxq_timestamp_tz_text(v, 6) $kxq$;"},
    {"kxq_read_moment(",
     // A text read as a moment by an Oracle format, as Oracle reads it: without FX any run of
     // punctuation or blanks in the text stands for the format's (or none, where the digits
     // are all there), numbers may lack leading zeros, a month's name or abbreviation fits MON,
     // MONTH and MM, a year of four digits fits YY and RR, RR's two digits take the current
     // century's half, trailing time fields may be missing; FX asks for the format exactly. A
     // year, month or day the format lacks is the current year, the current month, the 1st.
     // What does not fit is 22007, a date that does not exist 22008.
     "CREATE OR REPLACE FUNCTION kxq_read_moment(v text, f text, whole_seconds boolean) "
     "RETURNS timestamp LANGUAGE plpgsql STABLE AS $kxq$ DECLARE s text := upper(v); fmt text "
     ":= upper(f); i int := 1; p int := 1; fx boolean := false; fm boolean := false; y int; "
     "yk text; mo int; d int; h int := 0; mi int := 0; sec int := 0; frac numeric := 0; mer "
     "text; h12 boolean := false; el text; w int; run text; num text; word text; k int; cy "
     "int := extract(year FROM current_date)::int; months text[] := ARRAY['JANUARY', "
     "'FEBRUARY', 'MARCH', 'APRIL', 'MAY', 'JUNE', 'JULY', 'AUGUST', 'SEPTEMBER', 'OCTOBER', "
     "'NOVEMBER', 'DECEMBER']; BEGIN IF v IS NULL OR v = '' OR f IS NULL OR f = '' THEN "
     "RETURN NULL; END IF; WHILE i <= length(fmt) LOOP IF substr(fmt, i, 1) = '\"' THEN k := "
     "strpos(substr(fmt, i + 1), '\"'); IF k = 0 THEN RAISE EXCEPTION 'format % fara "
     "ghilimele de inchidere', f USING ERRCODE = '22007'; END IF; run := substr(fmt, i + 1, k "
     "- 1); IF substr(s, p, length(run)) <> run THEN RAISE EXCEPTION 'textul ''%'' nu se "
     "potriveste formatului %', v, f USING ERRCODE = '22007'; END IF; p := p + length(run); i "
     ":= i + k + 1; CONTINUE; END IF; run := substring(substr(fmt, i) FROM '^[^A-Z0-9\"]+'); "
     "IF run IS NOT NULL THEN IF fx AND substr(s, p, length(run)) <> run THEN RAISE EXCEPTION "
     "'textul ''%'' nu se potriveste formatului %', v, f USING ERRCODE = '22007'; END IF; p "
     ":= p + CASE WHEN fx THEN length(run) ELSE coalesce(length(substring(substr(s, p) FROM "
     "'^[^A-Z0-9]+')), 0) END; i := i + length(run); CONTINUE; END IF; el := "
     "substring(substr(fmt, i) FROM "
     "'^(FX|FM|YYYY|RRRR|YY|RR|MONTH|MON|MM|DD|HH24|HH12|HH|MI|SS|FF[1-9]?|AM|PM|A\\.M\\.|P\\."
     "M\\.)'); IF el IS NULL OR (whole_seconds AND el LIKE 'FF%') THEN RAISE EXCEPTION "
     "'formatul % nu este citit de la pozitia %', f, i USING ERRCODE = '22007'; END IF; i := "
     "i + length(el); IF el = 'FX' THEN fx := true; CONTINUE; END IF; IF el = 'FM' THEN fm := "
     "NOT fm; CONTINUE; END IF; IF NOT fx THEN p := p + length(substring(substr(s, p) FROM '^ "
     "*')); END IF; IF p > length(s) THEN IF el ~ '^(HH|MI|SS|FF|AM|PM|A\\.|P\\.)' AND "
     "substr(fmt, i) ~ "
     "'^(HH24|HH12|HH|MI|SS|FF[1-9]?|AM|PM|A\\.M\\.|P\\.M\\.|FM|[^A-Z0-9\"])*$' THEN EXIT; "
     "END IF; RAISE EXCEPTION 'textul ''%'' este mai scurt decat formatul %', v, f USING "
     "ERRCODE = '22007'; END IF; IF el IN ('AM', 'PM', 'A.M.', 'P.M.') THEN word := "
     "substring(substr(s, p) FROM '^(A\\.M\\.|P\\.M\\.|AM|PM)'); IF word IS NULL THEN RAISE "
     "EXCEPTION 'textul ''%'' nu are AM sau PM unde formatul % il cere', v, f USING ERRCODE = "
     "'22007'; END IF; mer := left(word, 1); p := p + length(word); CONTINUE; END IF; IF el "
     "IN ('MON', 'MONTH') OR (el = 'MM' AND NOT fx AND substr(s, p, 1) ~ '[A-Z]') THEN word "
     ":= substring(substr(s, p) FROM '^[A-Z]+'); mo := NULL; FOR m IN 1..12 LOOP IF word = "
     "months[m] OR word = left(months[m], 3) THEN mo := m; END IF; END LOOP; IF mo IS NOT "
     "NULL AND fx AND word <> (CASE el WHEN 'MON' THEN left(months[mo], 3) ELSE months[mo] "
     "END) THEN mo := NULL; END IF; IF mo IS NULL THEN RAISE EXCEPTION 'textul ''%'' nu are o "
     "luna valida unde formatul % o cere', v, f USING ERRCODE = '22007'; END IF; p := p + "
     "length(word); CONTINUE; END IF; num := substring(substr(s, p) FROM '^[0-9]+'); IF num "
     "IS NULL THEN RAISE EXCEPTION 'textul ''%'' nu are cifre unde formatul % le cere', v, f "
     "USING ERRCODE = '22007'; END IF; w := CASE WHEN el IN ('YYYY', 'RRRR') THEN 4 WHEN el "
     "LIKE 'FF%' THEN coalesce(NULLIF(substr(el, 3), '')::int, 9) WHEN el IN ('YY', 'RR') AND "
     "length(num) = 4 AND NOT fx THEN 4 ELSE 2 END; num := left(num, w); IF fx AND NOT fm AND "
     "length(num) < w AND el NOT LIKE 'FF%' THEN RAISE EXCEPTION 'textul ''%'' nu are toate "
     "cifrele formatului %', v, f USING ERRCODE = '22007'; END IF; p := p + length(num); CASE "
     "WHEN el IN ('YYYY', 'RRRR', 'YY', 'RR') THEN y := num::int; yk := CASE WHEN length(num) "
     "> 2 THEN 'Y' WHEN el = 'YY' THEN 'YY' WHEN el = 'YYYY' THEN 'Y' ELSE 'RR' END; WHEN el "
     "= 'MM' THEN mo := num::int; WHEN el = 'DD' THEN d := num::int; WHEN el = 'HH24' THEN h "
     ":= num::int; WHEN el IN ('HH', 'HH12') THEN h := num::int; h12 := true; WHEN el = 'MI' "
     "THEN mi := num::int; WHEN el = 'SS' THEN sec := num::int; ELSE frac := ('0.' || "
     "num)::numeric; END CASE; END LOOP; IF NOT fx THEN p := p + length(substring(substr(s, "
     "p) FROM '^ *')); END IF; IF p <= length(s) THEN RAISE EXCEPTION 'formatul % se termina "
     "inaintea textului ''%''', f, v USING ERRCODE = '22007'; END IF; IF h12 AND (h < 1 OR h "
     "> 12) THEN RAISE EXCEPTION 'ora % nu este intre 1 si 12', h USING ERRCODE = '22008'; "
     "END IF; IF h12 THEN h := h % 12 + CASE WHEN mer = 'P' THEN 12 ELSE 0 END; END IF; y := "
     "CASE WHEN y IS NULL THEN cy WHEN yk = 'YY' THEN cy - cy % 100 + y WHEN yk = 'RR' THEN "
     "cy - cy % 100 + y + CASE WHEN cy % 100 < 50 AND y >= 50 THEN -100 WHEN cy % 100 >= 50 "
     "AND y < 50 THEN 100 ELSE 0 END ELSE y END; mo := coalesce(mo, extract(month FROM "
     "current_date)::int); d := coalesce(d, 1); IF y = 0 OR mo NOT BETWEEN 1 AND 12 OR h > 23 "
     "OR mi > 59 OR sec > 59 OR d NOT BETWEEN 1 AND extract(day FROM make_date(y, mo, 1) + "
     "interval '1 month' - interval '1 day') THEN RAISE EXCEPTION 'textul ''%'' nu este o "
     "data valida in formatul %', v, f USING ERRCODE = '22008'; END IF; RETURN "
     "make_timestamp(y, mo, d, h, mi, (sec + frac)::double precision); END $kxq$;"},
    {"kxq_to_date(",
     "CREATE OR REPLACE FUNCTION kxq_to_date(v text, f text) RETURNS timestamp(0) LANGUAGE sql "
     "STABLE AS $kxq$ SELECT kxq_read_moment(v, f, true) $kxq$;"},
    {"kxq_to_timestamp(",
     "CREATE OR REPLACE FUNCTION kxq_to_timestamp(v text, f text) RETURNS timestamp LANGUAGE "
     "sql STABLE AS $kxq$ SELECT kxq_read_moment(v, f, false) $kxq$;"},
    {"kxq_date(",
     // A text going into a DATE where Oracle converts it without a format: read by the
     // session's format as TO_DATE reads it. A moment passes as it is.
     "CREATE OR REPLACE FUNCTION kxq_date(v text) RETURNS timestamp(0) LANGUAGE sql STABLE AS "
     "$kxq$ SELECT kxq_read_moment(v, (kxq_nls_date())[4], true) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_date(v timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE "
     "AS $kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_date(v timestamptz) RETURNS timestamptz LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT v $kxq$;"},
    {"kxq_num(",
     // A value Oracle reads as a number: a number as it is (an integer column compared keeps
     // its index), a text as TO_NUMBER reads it
     // without a format (blanks around, a sign, digits with one point, an exponent); any other
     // text is an invalid number, as in Oracle (PostgreSQL's own cast would take NaN,
     // Infinity and, in later versions, digits grouped by underscores).
     "CREATE OR REPLACE FUNCTION kxq_num(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
     "$kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_num(v integer) RETURNS integer LANGUAGE sql IMMUTABLE AS "
     "$kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_num(v bigint) RETURNS bigint LANGUAGE sql IMMUTABLE AS "
     "$kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_num(v smallint) RETURNS smallint LANGUAGE sql IMMUTABLE AS "
     "$kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_num(v double precision) RETURNS double precision LANGUAGE "
     "sql IMMUTABLE AS $kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_num(v text) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
     "$kxq$ SELECT (CASE WHEN v ~ '^\\s*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?"
     "\\s*$' THEN v ELSE 'invalid number: ' || v END)::numeric $kxq$;"},
    {"kxq_text_as(",
     // A text compared with a value whose type the server knows: a number (Oracle reads the
     // text as one), or a text as it is.
     "CREATE OR REPLACE FUNCTION kxq_text_as(target numeric, v text) RETURNS numeric LANGUAGE "
     "sql IMMUTABLE AS $kxq$ SELECT kxq_num(v) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_text_as(target double precision, v text) RETURNS double "
     "precision LANGUAGE sql IMMUTABLE AS $kxq$ SELECT kxq_num(v)::double precision $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_text_as(target text, v text) RETURNS text LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT v $kxq$;\n"
     // An integer column compares with the number exactly, never with a rounded integer.
     "CREATE OR REPLACE FUNCTION kxq_text_as(target integer, v text) RETURNS numeric LANGUAGE "
     "sql IMMUTABLE AS $kxq$ SELECT kxq_num(v) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_text_as(target bigint, v text) RETURNS numeric LANGUAGE "
     "sql IMMUTABLE AS $kxq$ SELECT kxq_num(v) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_text_as(target smallint, v text) RETURNS numeric LANGUAGE "
     "sql IMMUTABLE AS $kxq$ SELECT kxq_num(v) $kxq$;\n"
     // A moment without a zone as a DATE, by the session's format: DATE and TIMESTAMP are one
     // type on the server (a date-only text reads alike by Oracle's default formats, a text of
     // the TIMESTAMP format is refused); with a zone no helper reads the session's format.
     "CREATE OR REPLACE FUNCTION kxq_text_as(target timestamp, v text) RETURNS timestamp "
     "LANGUAGE sql STABLE AS $kxq$ SELECT kxq_date(v) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_text_as(target date, v text) RETURNS timestamp LANGUAGE "
     "sql STABLE AS $kxq$ SELECT kxq_date(v) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_text_as(target timestamptz, v text) RETURNS timestamptz "
     "LANGUAGE plpgsql STABLE AS $kxq$ BEGIN RAISE EXCEPTION 'conversie implicita a textului "
     "''%'' in TIMESTAMP WITH TIME ZONE', v USING ERRCODE = '22007'; END $kxq$;"},
    {"kxq_as(",
     // A value converted to the type of a model value whose type only the server knows, as
     // Oracle's DECODE, NVL, NVL2, GREATEST and LEAST convert: a text to a number as Oracle
     // reads it, a number to a text as Oracle writes it, a CHAR keeping its blanks; values of
     // one family stay as they are. A moment and a text whose Oracle type (DATE or TIMESTAMP,
     // read and written by different session formats) is unknown are refused.
     "CREATE OR REPLACE FUNCTION kxq_as(target anycompatible, v anycompatible) RETURNS "
     "anycompatible LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_as(target numeric, v text) RETURNS numeric LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT kxq_num(v) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_as(target text, v numeric) RETURNS text LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT kxq_char(v) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_as(target text, v bpchar) RETURNS text LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT kxq_char(v) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_as(target text, v timestamp) RETURNS text LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT kxq_char(v) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_as(target timestamp, v text) RETURNS timestamp LANGUAGE "
     "plpgsql IMMUTABLE AS $kxq$ BEGIN IF NULLIF(v, '') IS NULL THEN RETURN NULL; END IF; RAISE "
     "EXCEPTION 'conversie implicita a textului ''%'' in moment de tip Oracle necunoscut (DATE "
     "sau TIMESTAMP): scrieti TO_DATE cu format', v USING ERRCODE = '22007'; END $kxq$;"},
    {"kxq_text_beside(",
     // A text literal among the results of a COALESCE or CASE beside a value whose type only
     // the server knows: Oracle refuses the mix unless that value is a text too.
     "CREATE OR REPLACE FUNCTION kxq_text_beside(target anyelement, v text) RETURNS anyelement "
     "LANGUAGE plpgsql IMMUTABLE AS $kxq$ BEGIN IF (SELECT typcategory FROM pg_type WHERE oid = "
     "pg_typeof(target)) <> 'S' THEN RAISE EXCEPTION 'inconsistent datatypes: expected % got "
     "CHAR', pg_typeof(target) USING ERRCODE = '42804'; END IF; RETURN NULLIF(v, ''); END "
     "$kxq$;"},
    {"kxq_compared(",
     // A value of a type the server knows compared with a text: a CHAR with its blanks, as
     // Oracle compares a CHAR with a VARCHAR2 (PostgreSQL's cast to text drops them), any
     // other as it is, so that a compared column keeps its index.
     "CREATE OR REPLACE FUNCTION kxq_compared(v bpchar) RETURNS text LANGUAGE sql IMMUTABLE AS "
     "$kxq$ SELECT CASE WHEN v IS NOT NULL THEN concat(v) END $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_compared(v text) RETURNS text LANGUAGE sql IMMUTABLE AS "
     "$kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_compared(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE "
     "AS $kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_compared(v integer) RETURNS integer LANGUAGE sql IMMUTABLE "
     "AS $kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_compared(v bigint) RETURNS bigint LANGUAGE sql IMMUTABLE "
     "AS $kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_compared(v smallint) RETURNS smallint LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_compared(v double precision) RETURNS double precision "
     "LANGUAGE sql IMMUTABLE AS $kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_compared(v timestamp) RETURNS timestamp LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_compared(v timestamptz) RETURNS timestamptz LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_compared(v date) RETURNS date LANGUAGE sql IMMUTABLE AS "
     "$kxq$ SELECT v $kxq$;"},
    {"kxq_text_into(",
     // A text local, parameter or global going into a column: a number column takes the
     // number Oracle reads the text as, a text column the text; into any other column
     // Oracle's conversion (its session's date format) is not known here and fails.
     "CREATE OR REPLACE FUNCTION kxq_text_into(target anyelement, v text) RETURNS anyelement "
     "LANGUAGE plpgsql STABLE AS $kxq$ DECLARE category char := (SELECT typcategory FROM "
     "pg_type WHERE oid = pg_typeof(target)); BEGIN IF category = 'N' THEN RETURN kxq_num(v); "
     "END IF; IF category = 'S' OR v IS NULL THEN RETURN v; END IF; RAISE EXCEPTION 'text into "
     "a column of type %: the conversion is not known', pg_typeof(target) USING ERRCODE = "
     "'22007'; END $kxq$;"},
    {"kxq_fit(",
     // A text for a global of a declared length: a longer one is refused, as Oracle refuses
     // it (PostgreSQL's cast would cut it).
     "CREATE OR REPLACE FUNCTION kxq_fit(v text, n int) RETURNS text LANGUAGE plpgsql "
     "IMMUTABLE AS $kxq$ BEGIN IF length(v) > n THEN RAISE EXCEPTION USING ERRCODE = '22001', "
     "MESSAGE = format('value too long for type character varying(%s)', n); END IF; RETURN v; "
     "END $kxq$;"},
    {"kxq_substr(",
     // SUBSTR: a start of 0 is 1, a negative one counts from the end, a length below 1 and a
     // start past either end give NULL.
     "CREATE OR REPLACE FUNCTION kxq_substr(s text, p numeric, l numeric) RETURNS text "
     "LANGUAGE sql IMMUTABLE AS $kxq$ SELECT CASE WHEN l < 1 OR -trunc(p) > length(s) THEN "
     "NULL ELSE NULLIF(substr(s, CASE WHEN trunc(p) > 0 THEN trunc(p)::int WHEN trunc(p) = 0 "
     "THEN 1 ELSE length(s) + trunc(p)::int + 1 END, trunc(l)::int), '') END $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_substr(s text, p numeric) RETURNS text LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT CASE WHEN -trunc(p) > length(s) THEN NULL ELSE "
     "NULLIF(substr(s, CASE WHEN trunc(p) > 0 THEN trunc(p)::int WHEN trunc(p) = 0 THEN 1 "
     "ELSE length(s) + trunc(p)::int + 1 END), '') END $kxq$;"},
    {"kxq_trunc(",
     // TRUNC of a number or of a moment, chosen by the argument's type as Oracle chooses; a
     // format PostgreSQL has no unit for fails rather than truncating otherwise. WW and W
     // start a week on the weekday of the year's or the month's first day.
     "CREATE OR REPLACE FUNCTION kxq_trunc(v numeric, d numeric DEFAULT 0) RETURNS numeric "
     "LANGUAGE sql IMMUTABLE AS $kxq$ SELECT trunc(v, trunc(d)::int) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_trunc(v timestamp, f text DEFAULT 'DD') RETURNS "
     "timestamp(0) LANGUAGE sql IMMUTABLE AS $kxq$ SELECT CASE upper(f) WHEN 'WW' THEN "
     "date_trunc('day', v) - ((extract(doy FROM v)::int - 1) % 7) * interval '1 day' WHEN 'W' "
     "THEN date_trunc('day', v) - ((extract(day FROM v)::int - 1) % 7) * interval '1 day' ELSE "
     "date_trunc(CASE upper(f) WHEN 'DD' THEN 'day' WHEN 'DDD' THEN 'day' WHEN 'J' THEN 'day' "
     "WHEN 'MM' THEN 'month' WHEN 'MON' THEN 'month' WHEN 'MONTH' THEN 'month' WHEN 'YYYY' THEN "
     "'year' WHEN 'SYYYY' THEN 'year' WHEN 'YYY' THEN 'year' WHEN 'YEAR' THEN 'year' WHEN "
     "'SYEAR' THEN 'year' WHEN 'YY' THEN 'year' WHEN 'Y' THEN 'year' WHEN 'CC' THEN 'century' "
     "WHEN 'SCC' THEN 'century' WHEN 'Q' THEN 'quarter' WHEN 'IW' THEN 'week' WHEN 'HH' THEN "
     "'hour' WHEN 'HH12' THEN 'hour' WHEN 'HH24' THEN 'hour' WHEN 'MI' THEN 'minute' ELSE "
     "'TRUNC ' || f END, v) END $kxq$;"},
    {"kxq_round(",
     // ROUND of a number (a text read as Oracle reads a number; digits truncated to an
     // integer) or of a moment: a day at noon, an hour at 30 minutes, a minute at 30 seconds,
     // a month on its 16th day, a quarter on the 16th day of its second month, a year on 1 July.
     "CREATE OR REPLACE FUNCTION kxq_round(v numeric, d numeric DEFAULT 0) RETURNS numeric "
     "LANGUAGE sql IMMUTABLE AS $kxq$ SELECT round(v, trunc(d)::int) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_round(v text, d numeric DEFAULT 0) RETURNS numeric "
     "LANGUAGE sql IMMUTABLE AS $kxq$ SELECT round(kxq_num(v), trunc(d)::int) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_round(v timestamp, f text DEFAULT 'DD') RETURNS "
     "timestamp(0) LANGUAGE sql IMMUTABLE AS $kxq$ SELECT CASE upper(f) WHEN 'DD' THEN "
     "date_trunc('day', v + interval '12 hours') WHEN 'DDD' THEN date_trunc('day', v + interval "
     "'12 hours') WHEN 'J' THEN date_trunc('day', v + interval '12 hours') WHEN 'HH' THEN "
     "date_trunc('hour', v + interval '30 minutes') WHEN 'HH12' THEN date_trunc('hour', v + "
     "interval '30 minutes') WHEN 'HH24' THEN date_trunc('hour', v + interval '30 minutes') WHEN "
     "'MI' THEN date_trunc('minute', v + interval '30 seconds') ELSE date_trunc(CASE WHEN "
     "upper(f) IN ('MM', 'MON', 'MONTH') THEN 'month' WHEN upper(f) IN ('Q') THEN 'quarter' "
     "WHEN upper(f) IN ('YYYY', 'SYYYY', 'YYY', 'YY', 'Y', 'YEAR', 'SYEAR') THEN 'year' ELSE "
     "'ROUND ' || f END, v) + CASE WHEN upper(f) IN ('MM', 'MON', 'MONTH') AND extract(day FROM "
     "v) >= 16 THEN interval '1 month' WHEN upper(f) = 'Q' AND (extract(month FROM v)::int - 1) "
     "% 3 * 2 + CASE WHEN extract(day FROM v) >= 16 THEN 1 ELSE 0 END >= 3 THEN interval '3 "
     "months' WHEN upper(f) NOT IN ('MM', 'MON', 'MONTH', 'Q') AND extract(month FROM v) >= 7 "
     "THEN interval '1 year' ELSE interval '0' END END $kxq$;\n"
     // A moment with a zone rounds as its time at the session's zone, a DATE.
     "CREATE OR REPLACE FUNCTION kxq_round(v timestamptz, f text DEFAULT 'DD') RETURNS "
     "timestamp(0) LANGUAGE sql STABLE AS $kxq$ SELECT kxq_round(v::timestamp, f) $kxq$;"},
    {"kxq_invalid_cursor(",
     // An attribute of a named cursor that is not open, as Oracle refuses it.
     "CREATE OR REPLACE FUNCTION kxq_invalid_cursor(v anyelement) RETURNS anyelement LANGUAGE "
     "plpgsql VOLATILE AS $kxq$ BEGIN RAISE EXCEPTION 'ORA-01001: invalid cursor' USING "
     "ERRCODE = '24000'; END $kxq$;"},
    {"kxq_greatest(",
     // NULL when any value is; text compared by its characters' codes, as Oracle compares.
     "CREATE OR REPLACE FUNCTION kxq_greatest(VARIADIC v anycompatiblearray) RETURNS "
     "anycompatible LANGUAGE sql IMMUTABLE AS $kxq$ SELECT CASE WHEN array_position(v, NULL) IS "
     "NULL THEN (SELECT max(e) FROM unnest(v) e) END $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_greatest(VARIADIC v text[]) RETURNS text LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT CASE WHEN array_position(v, NULL) IS NULL THEN (SELECT max(e "
     "COLLATE \"C\") FROM unnest(v) e) END $kxq$;"},
    {"kxq_least(",
     "CREATE OR REPLACE FUNCTION kxq_least(VARIADIC v anycompatiblearray) RETURNS anycompatible "
     "LANGUAGE sql IMMUTABLE AS $kxq$ SELECT CASE WHEN array_position(v, NULL) IS NULL THEN "
     "(SELECT min(e) FROM unnest(v) e) END $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_least(VARIADIC v text[]) RETURNS text LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT CASE WHEN array_position(v, NULL) IS NULL THEN (SELECT min(e "
     "COLLATE \"C\") FROM unnest(v) e) END $kxq$;"},
    {"kxq_mod(",
     // MOD(n, 0) is n; the sign follows the dividend, as PostgreSQL's mod gives it.
     "CREATE OR REPLACE FUNCTION kxq_mod(n numeric, m numeric) RETURNS numeric LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT CASE WHEN m = 0 THEN n ELSE mod(n, m) END $kxq$;"},
    {"kxq_add(",
     // "+" where an operand's type is known only at run time: days to a moment, numbers
     // added, and a text read as the number Oracle converts it to.
     "CREATE OR REPLACE FUNCTION kxq_add(a numeric, b numeric) RETURNS numeric LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT a + b $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_add(a timestamp, b numeric) RETURNS timestamp LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT (a + b * interval '1 day')::timestamp(0) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_add(a numeric, b timestamp) RETURNS timestamp LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT (b + a * interval '1 day')::timestamp(0) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_add(a text, b numeric) RETURNS numeric LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT kxq_num(a) + b $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_add(a numeric, b text) RETURNS numeric LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT a + kxq_num(b) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_add(a text, b text) RETURNS numeric LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT kxq_num(a) + kxq_num(b) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_add(a timestamp, b text) RETURNS timestamp LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT (a + kxq_num(b) * interval '1 day')::timestamp(0) $kxq$;\n"
     // A moment with a time zone is taken as a DATE, at its wall-clock time, as Oracle takes
     // it for days added or taken.
     "CREATE OR REPLACE FUNCTION kxq_add(a timestamptz, b numeric) RETURNS timestamp LANGUAGE "
     "sql STABLE AS $kxq$ SELECT (a::timestamp + b * interval '1 day')::timestamp(0) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_add(a numeric, b timestamptz) RETURNS timestamp LANGUAGE "
     "sql STABLE AS $kxq$ SELECT (b::timestamp + a * interval '1 day')::timestamp(0) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_add(a timestamptz, b text) RETURNS timestamp LANGUAGE sql "
     "STABLE AS $kxq$ SELECT (a::timestamp + kxq_num(b) * interval '1 day')::timestamp(0) "
     "$kxq$;"},
    {"kxq_sub(",
     // "-" likewise: moments apart in days, days taken from a moment, numbers.
     "CREATE OR REPLACE FUNCTION kxq_sub(a numeric, b numeric) RETURNS numeric LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT a - b $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_sub(a timestamp, b timestamp) RETURNS numeric LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT extract(epoch FROM a - b) / 86400 $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_sub(a timestamp, b numeric) RETURNS timestamp LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT (a - b * interval '1 day')::timestamp(0) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_sub(a text, b numeric) RETURNS numeric LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT kxq_num(a) - b $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_sub(a numeric, b text) RETURNS numeric LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT a - kxq_num(b) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_sub(a text, b text) RETURNS numeric LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT kxq_num(a) - kxq_num(b) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_sub(a timestamp, b text) RETURNS timestamp LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT (a - kxq_num(b) * interval '1 day')::timestamp(0) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_sub(a timestamptz, b numeric) RETURNS timestamp LANGUAGE "
     "sql STABLE AS $kxq$ SELECT (a::timestamp - b * interval '1 day')::timestamp(0) $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_sub(a timestamptz, b text) RETURNS timestamp LANGUAGE sql "
     "STABLE AS $kxq$ SELECT (a::timestamp - kxq_num(b) * interval '1 day')::timestamp(0) "
     "$kxq$;\n"
     // Two moments of which one has a time zone are apart by an interval of days and time,
     // as Oracle's are; a DATE is read in the session's time zone.
     "CREATE OR REPLACE FUNCTION kxq_sub(a timestamptz, b timestamptz) RETURNS interval "
     "LANGUAGE sql IMMUTABLE AS $kxq$ SELECT a - b $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_sub(a timestamp, b timestamptz) RETURNS interval LANGUAGE "
     "sql STABLE AS $kxq$ SELECT a::timestamptz - b $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_sub(a timestamptz, b timestamp) RETURNS interval LANGUAGE "
     "sql STABLE AS $kxq$ SELECT a - b::timestamptz $kxq$;\n"
     // A PostgreSQL date column is a DATE: days apart, as the timestamps above.
     "CREATE OR REPLACE FUNCTION kxq_sub(a date, b date) RETURNS numeric LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT (a - b)::numeric $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_sub(a date, b timestamp) RETURNS numeric LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT extract(epoch FROM a - b) / 86400 $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_sub(a timestamp, b date) RETURNS numeric LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT extract(epoch FROM a - b) / 86400 $kxq$;"},
    {"kxq_add_months(",
     // From a month's last day to the last day of the month reached; a day the month lacks
     // is its last; the time of day stays.
     "CREATE OR REPLACE FUNCTION kxq_add_months(d timestamp, n numeric) RETURNS timestamp "
     "LANGUAGE sql IMMUTABLE AS $kxq$ SELECT CASE WHEN date_trunc('day', d) = date_trunc('month', "
     "d) + interval '1 month' - interval '1 day' THEN date_trunc('month', d) + (trunc(n)::int + "
     "1) * interval '1 month' - interval '1 day' + (d - date_trunc('day', d)) ELSE d + "
     "trunc(n)::int * interval '1 month' END $kxq$;"},
    {"kxq_last_day(",
     "CREATE OR REPLACE FUNCTION kxq_last_day(d timestamp) RETURNS timestamp LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT date_trunc('month', d) + interval '1 month' - interval '1 day' + "
     "(d - date_trunc('day', d)) $kxq$;"},
    {"kxq_months_between(",
     // Whole months between the same days or two last days, else a month of 31 days.
     "CREATE OR REPLACE FUNCTION kxq_months_between(a timestamp, b timestamp) RETURNS numeric "
     "LANGUAGE sql IMMUTABLE AS $kxq$ SELECT (extract(year FROM a) - extract(year FROM b)) * 12 "
     "+ extract(month FROM a) - extract(month FROM b) + CASE WHEN extract(day FROM a) = "
     "extract(day FROM b) OR (date_trunc('day', a) = date_trunc('month', a) + interval '1 month' "
     "- interval '1 day' AND date_trunc('day', b) = date_trunc('month', b) + interval '1 month' "
     "- interval '1 day') THEN 0 ELSE (extract(day FROM a) - extract(day FROM b) + "
     "(extract(epoch FROM a::time) - extract(epoch FROM b::time)) / 86400) / 31 END $kxq$;"},
    {"kxq_instr(",
     // INSTR: 0 when not found or from a start of 0; a negative start counts from the end and
     // searches backwards for a match beginning there or before; occurrences may overlap; an
     // occurrence below 1 is out of range.
     "CREATE OR REPLACE FUNCTION kxq_instr(s text, t text, p numeric DEFAULT 1, n numeric "
     "DEFAULT 1) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $kxq$ DECLARE pos int := "
     "trunc(p); occ int := trunc(n); top int := length(s) - length(t) + 1; i int; hits int := "
     "0; BEGIN IF s IS NULL OR t IS NULL OR p IS NULL OR n IS NULL THEN RETURN NULL; END IF; "
     "IF occ < 1 THEN RAISE EXCEPTION 'argument ''%'' is out of range', n USING ERRCODE = "
     "'22023'; END IF; IF pos = 0 THEN RETURN 0; END IF; i := CASE WHEN pos > 0 THEN pos ELSE "
     "least(length(s) + pos + 1, top) END; WHILE i >= 1 AND i <= top LOOP IF substr(s, i, "
     "length(t)) = t THEN hits := hits + 1; IF hits = occ THEN RETURN i; END IF; END IF; i := i "
     "+ sign(pos)::int; END LOOP; RETURN 0; END $kxq$;"},
    {"kxq_next_day(",
     // The first day after d of the named weekday, at d's time of day: the name in English,
     // whole or abbreviated to its first three letters (what follows them is not read).
     "CREATE OR REPLACE FUNCTION kxq_next_day(d timestamp, day text) RETURNS timestamp "
     "LANGUAGE plpgsql IMMUTABLE AS $kxq$ DECLARE k int := array_position(ARRAY['SUN', 'MON', "
     "'TUE', 'WED', 'THU', 'FRI', 'SAT'], upper(left(day, 3))); BEGIN IF d IS NULL OR day IS "
     "NULL THEN RETURN NULL; END IF; IF k IS NULL OR length(day) < 3 THEN RAISE EXCEPTION 'not "
     "a valid day of the week: %', day USING ERRCODE = '22007'; END IF; RETURN d + ((k - 1 - "
     "extract(dow FROM d)::int + 6) % 7 + 1) * interval '1 day'; END $kxq$;"},
    {"kxq_median(",
     // MEDIAN: NULLs left out, the middle value, or the mean of the two middle ones, exactly.
     "CREATE OR REPLACE FUNCTION kxq_median_add(s numeric[], v numeric) RETURNS numeric[] "
     "LANGUAGE sql IMMUTABLE STRICT AS $kxq$ SELECT s || v $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_median_final(s numeric[]) RETURNS numeric LANGUAGE sql "
     "IMMUTABLE AS $kxq$ SELECT CASE WHEN n % 2 = 1 THEN v[n / 2 + 1] WHEN n > 0 THEN "
     "trim_scale((v[n / 2] + v[n / 2 + 1]) / 2) END FROM (SELECT array_agg(e ORDER BY e) v, "
     "count(*)::int n FROM unnest(s) e) m $kxq$;\n"
     "CREATE OR REPLACE AGGREGATE kxq_median(numeric) (SFUNC = kxq_median_add, STYPE = "
     "numeric[], FINALFUNC = kxq_median_final, INITCOND = '{}');"},
    {"kxq_to_char(",
     // A number by its format: a zero value by the form that writes its 0, a value too wide
     // for the format as Oracle's row of #.
     "CREATE OR REPLACE FUNCTION kxq_to_char(v numeric, f text, fz text) RETURNS text LANGUAGE "
     "sql IMMUTABLE AS $kxq$ SELECT CASE WHEN to_char(v, f) LIKE '%#%' THEN repeat('#', "
     "length(regexp_replace(f, '^FM', '')) + 1) ELSE to_char(v, CASE WHEN v = 0 THEN fz ELSE f "
     "END) END $kxq$;"},
    {"kxq_to_number(",
     // A text read by its format: digits no more than the format's on either side of the
     // point, commas where it groups, a leading sign; anything else is an invalid number.
     "CREATE OR REPLACE FUNCTION kxq_to_number(v text, f text) RETURNS numeric LANGUAGE plpgsql "
     "IMMUTABLE AS $kxq$ DECLARE fmt text := regexp_replace(upper(f), '^FM', ''); m text[]; "
     "whole text; BEGIN IF v IS NULL OR v = '' THEN RETURN NULL; END IF; IF fmt !~ "
     "'^[90,]*(\\.[90]*)?$' THEN RAISE EXCEPTION 'TO_NUMBER: formatul % fara corespondent', f "
     "USING ERRCODE = '22023'; END IF; m := regexp_match(btrim(v), "
     "'^([+-]?)([0-9,]*)(\\.([0-9]*))?$'); whole := replace(m[2], ',', ''); IF m IS NULL OR "
     "whole || coalesce(m[4], '') = '' OR (m[2] <> '' AND strpos(split_part(fmt, '.', 1), ',') "
     "= 0 AND strpos(m[2], ',') > 0) OR length(whole) > length(regexp_replace(split_part(fmt, "
     "'.', 1), '[^90]', '', 'g')) OR length(coalesce(m[4], '')) > "
     "length(regexp_replace(split_part(fmt, '.', 2), '[^90]', '', 'g')) THEN RAISE EXCEPTION "
     "'invalid number: %', v USING ERRCODE = '22P02'; END IF; RETURN (m[1] || CASE WHEN whole = "
     "'' THEN '0' ELSE whole END || '.' || coalesce(NULLIF(m[4], ''), '0'))::numeric; END "
     "$kxq$;"},
    {"kxq_sql",
     // SQLCODE of the error a handler holds; an error without an Oracle code stops there. A
     // foreign key refuses a child without its parent (ORA-02291) or a parent with children
     // (ORA-02292), which PostgreSQL's message tells apart.
     "CREATE OR REPLACE FUNCTION kxq_sqlcode(state text, message text) RETURNS numeric "
     "LANGUAGE plpgsql AS $kxq$ BEGIN IF state = 'P0001' AND message ~ '^ORA-[0-9]{5}: ' "
     "THEN RETURN -substr(message, 5, 5)::numeric; END IF; RETURN CASE state WHEN 'P0002' "
     "THEN 100 WHEN 'P0003' THEN -1422 WHEN '23505' THEN -1 WHEN '22012' THEN -1476 WHEN '22P02' "
     "THEN -1722 WHEN '22003' THEN -6502 WHEN '22001' THEN -6502 WHEN '23514' THEN -2290 WHEN "
     "'23503' THEN CASE WHEN message LIKE 'update or delete on%' THEN -2292 ELSE -2291 END ELSE "
     "kxq_no_oracle_code(state, message) END; END $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_sqlerrm(state text, message text) RETURNS text "
     "LANGUAGE plpgsql AS $kxq$ BEGIN IF state = 'P0001' AND message ~ '^ORA-[0-9]{5}: ' "
     "THEN RETURN message; END IF; RETURN CASE state WHEN 'P0002' THEN 'ORA-01403: no data "
     "found' WHEN 'P0003' THEN 'ORA-01422: exact fetch returns more than requested number of "
     "rows' WHEN '22012' THEN 'ORA-01476: divisor is equal to zero' WHEN '22P02' THEN "
     "'ORA-01722: invalid number' WHEN '22003' THEN 'ORA-06502: PL/SQL: numeric or value error' "
     "WHEN '22001' THEN 'ORA-06502: PL/SQL: numeric or value error' WHEN '23505' THEN "
     "'ORA-00001: unique constraint (' || upper(substring(message from 'constraint "
     "\"([^\"]*)\"')) || ') violated' WHEN '23514' THEN 'ORA-02290: check constraint (' || "
     "upper(substring(message from 'constraint \"([^\"]*)\"')) || ') violated' WHEN '23503' "
     "THEN 'ORA-0229' || CASE WHEN message LIKE 'update or delete on%' THEN '2' ELSE '1' END || "
     "': integrity constraint (' || upper(substring(message from 'constraint \"([^\"]*)\"')) "
     "|| ') violated - ' || CASE WHEN message LIKE 'update or delete on%' THEN 'child record "
     "found' ELSE 'parent key not found' END ELSE kxq_no_oracle_code(state, message)::text END; "
     "END $kxq$;\n"
     "CREATE OR REPLACE FUNCTION kxq_no_oracle_code(state text, message text) RETURNS numeric "
     "LANGUAGE plpgsql AS $kxq$ BEGIN RAISE EXCEPTION 'SQLCODE/SQLERRM fara corespondent "
     "Oracle pentru SQLSTATE %: %', state, message; END $kxq$;"},
};

} // namespace

QStringList HelperDefinitions(const QString &text)
{
    // A helper may call another: every helper the text or a chosen helper calls is chosen, and
    // they are written in the list's order, where a helper of SQL stands after those it calls
    // (the server checks its body when it is created).
    constexpr qsizetype count = sizeof(kHelpers) / sizeof(kHelpers[0]);
    QList<bool> chosen(count, false);
    QString called = text;
    for (bool more = true; more;) {
        more = false;
        for (qsizetype i = 0; i < count; ++i) {
            const QString definition = QString::fromLatin1(kHelpers[i].Definition);
            // Called, and not defined yet.
            if (!chosen[i] &&
                called.contains(QString::fromLatin1(kHelpers[i].Name), Qt::CaseInsensitive) &&
                !text.contains(definition.section(u'\n', 0, 0))) {
                chosen[i] = true;
                called += definition;
                more = true;
            }
        }
    }
    QStringList lines;
    for (qsizetype i = 0; i < count; ++i)
        if (chosen[i])
            lines << QString::fromLatin1(kHelpers[i].Definition).split(u'\n');
    return lines;
}

void TOracleToPostGre::WriteHelpers()
{
    const QStringList lines = HelperDefinitions(FPGOutput->Text());
    for (int i = 0; i < lines.size(); ++i)
        FPGOutput->Insert(i, lines[i]);
}

bool IsTextLiteral(const QString &text)
{
    if (text.size() < 2 || !text.startsWith(u'\'') || !text.endsWith(u'\''))
        return false;
    // Inside, quotes come only doubled.
    return QString(text.mid(1, text.size() - 2)).remove(QStringLiteral("''")).indexOf(u'\'') < 0;
}

QString OracleText(const QString &value)
{
    // A text literal that is not empty is already Oracle's text.
    if (value.size() > 2 && IsTextLiteral(value))
        return value;
    return QStringLiteral("kxq_char(") + value + u')';
}

bool IsTextType(const QString &oracleType)
{
    const QString t = Compact(oracleType);
    return t.startsWith(u"VARCHAR") || t.startsWith(u"NVARCHAR") || t.startsWith(u"CHAR") ||
           t.startsWith(u"NCHAR") || t.startsWith(u"CLOB") || t.startsWith(u"LONG");
}

bool IsOracleBuiltin(const QString &upperName)
{
    // TRIM, EXTRACT and CAST have syntax of their own, which the expression walk translates;
    // the parse tree still names them as calls.
    static const QStringList ownSyntax = {QStringLiteral("TRIM"), QStringLiteral("EXTRACT"),
                                          QStringLiteral("CAST")};
    return IsBuiltinWithoutCounterpart(upperName) || ProvenBuiltins().contains(upperName) ||
           RewrittenBuiltins().contains(upperName) || ownSyntax.contains(upperName) ||
           upperName == u"STRING_AGG";
}

void TOracleToPostGre::WarnUnknownRoutine(const QString &name)
{
    const QString upper = name.trimmed().toUpper();
    if (IsBuiltinWithoutCounterpart(upper))
        WarnNotTranslated(name.trimmed());
    else if (!IsOracleBuiltin(upper))
        WarnNotTranslated(name.trimmed() + QStringLiteral(" (rutina necunoscuta)"));
}

namespace {

// The base of a compacted type and what its parentheses hold, without BYTE or CHAR after a
// length: "NUMBER(10,2)" gives NUMBER and 10,2.
std::pair<QString, QString> TypeParts(const QString &compact)
{
    const qsizetype open = compact.indexOf(u'(');
    if (open < 0)
        return {compact, {}};
    QString size = compact.mid(open + 1).section(u')', 0, 0);
    for (const char16_t *unit : {u"BYTE", u"CHAR"})
        if (size.endsWith(QStringView(unit)))
            size.chop(4);
    return {compact.left(open), size};
}

} // namespace

QString NumericTypeOf(const QString &oracleType)
{
    // NUMBER(p) is NUMBER(p,0); NUMBER(*,s) has Oracle's 38 digits. PostgreSQL's numeric(p,s)
    // rounds half away from zero and refuses what needs more digits, as Oracle does.
    const QString size = TypeParts(Compact(oracleType)).second;
    if (size.isEmpty())
        return QStringLiteral("numeric");
    QString precision = size.section(u',', 0, 0);
    if (precision == u"*")
        precision = QStringLiteral("38");
    const QString scale = size.contains(u',') ? size.section(u',', 1, 1) : QStringLiteral("0");
    return QStringLiteral("numeric(") + precision + u',' + scale + u')';
}

QString MapOracleType(const QString &oracleType)
{
    const QString t = Compact(oracleType);
    const auto [base, size] = TypeParts(t);
    // A declared length holds: a longer value is refused, as Oracle refuses it.
    if (base == u"VARCHAR2" || base == u"VARCHAR" || base == u"NVARCHAR2")
        return size.isEmpty() ? QStringLiteral("varchar") : QStringLiteral("varchar(%1)").arg(size);
    // CHAR(n) pads to its length; CHAR alone is CHAR(1) in both dialects.
    if (base == u"CHAR" || base == u"NCHAR" || base == u"CHARACTER")
        return QStringLiteral("char(%1)").arg(size.isEmpty() ? QStringLiteral("1") : size);
    if (t.startsWith(u"VARCHAR") || t.startsWith(u"CLOB"))
        return QStringLiteral("varchar");
    // Oracle's integer types round what they are given.
    if (base == u"INTEGER" || base == u"INT" || base == u"SMALLINT" || base == u"PLS_INTEGER" ||
        base == u"BINARY_INTEGER")
        return QStringLiteral("numeric(38,0)");
    // Oracle's DATE holds the time of day to the second.
    if (t.startsWith(u"DATE"))
        return QStringLiteral("timestamp(0)");
    if (base == u"NUMBER" || base == u"NUMERIC" || base == u"DECIMAL")
        return NumericTypeOf(oracleType);
    if (t.contains(u"%ROWTYPE"))
        return QStringLiteral("RECORD");
    if (t.contains(u"CURSOR"))
        return QStringLiteral("REFCURSOR");
    if (t.contains(u"ROWID"))
        return QStringLiteral("NUMERIC");
    return oracleType;
}

QString TOracleToPostGre::CastTo(const QString &oracleType, TXmlElement aNode, const QString &pg)
{
    // Oracle converts the value as it converts one assigned to the type (a text by the
    // session's format, a number by its own text), then gives it the type's size: a text is cut
    // to the length, a number rounded to the scale. PostgreSQL's cast to the mapped type does
    // the latter; the conversion is Oracle's own first.
    const QString compact = Compact(oracleType);
    const QString base = compact.section(u'(', 0, 0);
    static const QStringList numbers = {
        QStringLiteral("NUMBER"),      QStringLiteral("NUMERIC"),       QStringLiteral("DECIMAL"),
        QStringLiteral("INTEGER"),     QStringLiteral("INT"),           QStringLiteral("SMALLINT"),
        QStringLiteral("PLS_INTEGER"), QStringLiteral("BINARY_INTEGER")};
    static const QStringList texts = {QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR"),
                                      QStringLiteral("NVARCHAR2"), QStringLiteral("CHAR"),
                                      QStringLiteral("NCHAR")};
    if (numbers.contains(base))
        return QStringLiteral("CAST(kxq_num(") + pg + QStringLiteral(") AS ") +
               MapOracleType(oracleType) + u')';
    if (texts.contains(base))
        return QStringLiteral("CAST(") + TextOf(aNode, pg) + QStringLiteral(" AS ") +
               MapOracleType(oracleType) + u')';
    if (base == u"DATE")
        return QStringLiteral("CAST(") + DateOf(aNode, pg) + QStringLiteral(" AS timestamp(0))");
    if (base == u"TIMESTAMP" && OperandKind(aNode) == TOperand::Moment)
        return QStringLiteral("CAST(") + pg + QStringLiteral(" AS timestamp)");
    WarnNotTranslated(QStringLiteral("CAST ca ") + oracleType);
    return QStringLiteral("CAST(") + pg + QStringLiteral(" AS ") + oracleType + u')';
}

QString MapParameterType(const QString &oracleType)
{
    // Oracle takes a parameter's or a result's value with its own length and digits, whatever
    // the type's size; PostgreSQL drops a size there too.
    const QString mapped = MapOracleType(oracleType);
    const QString compact = Compact(oracleType);
    if (compact.contains(u'%') || !mapped.contains(u'(') || mapped.startsWith(u"timestamp"))
        return mapped;
    if (mapped.startsWith(u"char("))
        return QStringLiteral("char");
    return mapped.section(u'(', 0, 0);
}

bool IsNumericType(const QString &type, bool &hasScale)
{
    const QString t = Compact(type);
    hasScale = false;
    if (t.startsWith(u"NUMBER")) {
        const qsizetype open = t.indexOf(u'(');
        const qsizetype close = t.indexOf(u')');
        hasScale = open >= 0 && close > open && t.mid(open, close - open).contains(u',');
    }
    return t.startsWith(u"INTEGER") || t.startsWith(u"NUMBER") || t.startsWith(u"PLS_INTEGER") ||
           t.startsWith(u"NUMERIC");
}

QString MapOracleIdentifier(const QString &name)
{
    const QString upper = name.toUpper();
    if (upper == u"LISTAGG")
        return QStringLiteral("STRING_AGG");
    if (upper == u"NVL")
        return QStringLiteral("COALESCE");
    // SYSDATE is the local time without fractions, as a DATE holds it; CURRENT_DATE too (the
    // session's), where PostgreSQL's CURRENT_DATE drops the time of day.
    if (upper == u"SYSDATE" || upper == u"CURRENT_DATE")
        return QStringLiteral("LOCALTIMESTAMP(0)");
    if (upper == u"SYSTIMESTAMP")
        return QStringLiteral("CURRENT_TIMESTAMP");
    static const std::pair<const char16_t *, const char16_t *> columns[] = {
        {u"COLUMN_ID", u"ORDINAL_POSITION"},
        {u"DATA_PRECISION", u"NUMERIC_PRECISION"},
        {u"DATA_SCALE", u"NUMERIC_SCALE"},
        {u"DATA_LENGTH", u"CHARACTER_MAXIMUM_LENGTH"},
    };
    for (const auto &[oracle, pg] : columns) {
        const QString from = QString::fromUtf16(oracle);
        if (name.contains(from))
            return ReplaceFirst(name, from, QString::fromUtf16(pg));
    }
    return name;
}

QStringList SplitTopLevelArgs(const QString &args)
{
    QStringList pieces;
    if (args.isEmpty())
        return pieces;
    int depth = 0;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QChar c = args.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            depth = std::max(0, depth - 1);
        } else if (c == u',' && depth == 0) {
            pieces << args.mid(start, i - start);
            start = i + 1;
        }
    }
    pieces << args.mid(start);
    return pieces;
}

QString CompleteCallArgs(const QString &call, int paramCount, const QString &kind, int fillTo)
{
    QString head = call;
    QString args;
    const qsizetype open = call.indexOf(u'(');
    if (open >= 0 && open < call.size() - 1) {
        head = call.left(open);
        args = call.mid(open + 1, call.size() - open - 2);
    }
    // Only top-level commas part arguments: a nested call or a quoted comma is one argument.
    int count = static_cast<int>(SplitTopLevelArgs(args).size());
    if (kind == u"FUNCTION") {
        args = args.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("NULL,") + args;
        ++count;
    }
    // After a named argument PostgreSQL takes no positional one: the rest keep their defaults.
    if (args.contains(QStringLiteral("=>")))
        return head + u'(' + args + u')';
    for (; count < std::min(paramCount, fillTo); ++count)
        args += args.isEmpty() ? QStringLiteral("NULL") : QStringLiteral(",NULL");
    return head + u'(' + args + u')';
}

QString AddAliasAs(const QString &table, const QString &alias)
{
    if (alias.toUpper().contains(u"AS "))
        return table;
    const QStringList pieces = SplitText(table.toUpper(), u' ');
    if (pieces.size() >= 2 && pieces[1] == alias.toUpper())
        return pieces[0] + QStringLiteral(" AS ") + pieces[1];
    return table;
}

QString StripAliasFromSet(const QString &assignment, const QString &alias)
{
    if (alias.isEmpty())
        return assignment;
    // Only the target column loses its alias; the value stays as written.
    const qsizetype equals = assignment.indexOf(u'=');
    if (equals < 0)
        return assignment;
    return ReplaceFirst(assignment.left(equals), alias + u'.', QString()) + assignment.mid(equals);
}

QString TranslateBuiltinFunction(const QString &name, const QString &pgCall,
                                 const QStringList &args)
{
    QString pg = pgCall;
    if (name == u"STRAGG3200")
        pg = ReplaceFirst(pg, QStringLiteral("STRAGG3200"), QStringLiteral("STRING_AGG")) +
             QStringLiteral(",','");
    else if (name == u"STRING_AGG")
        pg += QStringLiteral(",','");
    else if (name == u"TRUNC")
        pg = ReplaceFirst(pg, QStringLiteral("TRUNC("), QStringLiteral("kxq_trunc("));
    else if (name == u"ROUND")
        pg = ReplaceFirst(pg, QStringLiteral("ROUND("), QStringLiteral("kxq_round("));
    else if (name == u"SUBSTR")
        pg = ReplaceFirst(pg, QStringLiteral("SUBSTR("), QStringLiteral("kxq_substr("));
    else if (name == u"REPLACE" && args.size() == 2)
        pg += QStringLiteral(", ''");
    pg += u')';
    if (CanGiveEmptyText(name))
        pg = QStringLiteral("NULLIF(") + pg + QStringLiteral(", '')");
    // The cast takes the whole argument: TO_NUMBER(a||b) must not cast b alone.
    if (name == u"TO_NUMBER" && !args.isEmpty())
        pg = u'(' + args[0] + QStringLiteral(")::numeric");
    else if (name == u"BITAND" && args.size() >= 2)
        // Oracle's NUMBER holds bits past 32, and a variable's numeric has no "&".
        pg = QStringLiteral("(CAST(") + args[0] + QStringLiteral(" AS bigint) & CAST(") + args[1] +
             QStringLiteral(" AS bigint))");
    return pg;
}

TStringResult TOracleToPostGre::TranslateFunctionCall(TXmlElement E, bool isStatement,
                                                      QString &type, QString &builtIn,
                                                      QString &aggregateType)
{
    TStringResult result;
    const TXmlNode *F = E ? E->Child(QStringLiteral("functionCall")) : nullptr;
    if (!F)
        return result;
    type = GetNodeAttribute(F, QStringLiteral("type"));
    builtIn = GetNodeAttribute(F, QStringLiteral("builtIn"));
    aggregateType = GetNodeAttribute(F, QStringLiteral("aggregateType"));
    const TXmlNode *N = F->Child(QStringLiteral("functionName"));
    if (!N)
        return result;
    bool found = false;
    int paramCount = 0;
    QString kind;
    QString outParams;
    int rowFilled = -1;
    QString pgName;
    if (const TXmlNode *fullName = N->Child(QStringLiteral("full_name"))) {
        TStringResult name;
        name.Ora = fullName->Text();
        found = FindTranslatedFunction(name, paramCount, kind);
        if (found) {
            outParams = FFunctii->FieldByName(QStringLiteral("OutParams"))->AsString();
            rowFilled = CurrentRowFilled();
        }
        pgName = name.PG;
        result.Ora = name.Ora;
        result.PG = found ? pgName : MapOracleIdentifier(pgName);
    }
    const QString NAME = pgName.toUpper();

    if (type == u"unknown_t" || type == u"chr_t") {
        const TXmlNode *G = F->Child(QStringLiteral("generic_function"));
        const TXmlNode *A = G ? G->Child(QStringLiteral("functionArgs")) : nullptr;
        // An aggregate's DISTINCT or ALL stands before its argument in both dialects.
        const QString quantifier = aggregateType.toUpper();
        const bool quantified = quantifier == u"DISTINCT" || quantifier == u"ALL";
        if (quantified && F->Child(QStringLiteral("over_clause")) && quantifier == u"DISTINCT")
            WarnNotTranslated(pgName + QStringLiteral("(DISTINCT ...) OVER"));
        QStringList args;
        // A routine of the source whose parameters' types are known: a text passed to a DATE
        // is read as Oracle reads it (ConvertedTo).
        const auto signature = FRoutineSignatures.constFind(RoutineKey(result.Ora));
        const auto passedAs = [&](int position, const TXmlNode *arg, const QString &pg) {
            if (signature == FRoutineSignatures.cend() || position > signature->Parameters.size() ||
                pg.contains(QStringLiteral("=>")))
                return pg;
            const auto &[mode, parameterType] = signature->Parameters.at(position - 1);
            if (mode.contains(u"OUT") ||
                (parameterType != u"DATE" && !parameterType.startsWith(u"TIMESTAMP")))
                return pg;
            return ConvertedTo(parameterType, arg, pg);
        };
        // NVL, COALESCE, GREATEST and LEAST take every value as their first argument's type: a
        // text after a known moment is read as Oracle reads it into that moment.
        const TXmlNode *firstArgument = A ? A->Child(QStringLiteral("expression")) : nullptr;
        const TMoment firstMoment = firstArgument && (NAME == u"NVL" || NAME == u"COALESCE" ||
                                                      NAME == u"GREATEST" || NAME == u"LEAST")
                                        ? OracleMoment(firstArgument)
                                        : TMoment::None;
        const QString momentType = firstMoment == TMoment::Date ? QStringLiteral("DATE")
                                   : firstMoment == TMoment::Timestamp
                                       ? QStringLiteral("TIMESTAMP")
                                       : QStringLiteral("TIMESTAMP WITH TIME ZONE");
        if (A) {
            result.Append(QStringLiteral("("));
            int position = 0;
            for (const TXmlNode *arg = A->Child(QStringLiteral("expression")); arg;
                 arg = arg->NextSibling()) {
                if (++position > 1)
                    result.Append(QStringLiteral(", "));
                TStringResult text = GetInfoExpresie(arg, false);
                text.PG = passedAs(position, arg, text.PG);
                if (position > 1 && IsMoment(firstMoment))
                    text.PG = ConvertedTo(momentType, arg, text.PG);
                if (position == 1 && quantified) {
                    text.Ora = quantifier + u' ' + text.Ora;
                    text.PG = quantifier + u' ' + text.PG;
                }
                result.Ora += text.Ora;
                // A known DATE or TIMESTAMP read as text is written by the session's format.
                result.PG += position == 1 && IsTextBuiltin(NAME) && IsMoment(OracleMoment(arg))
                                 ? TextOf(arg, text.PG)
                                 : ArgumentRule(NAME, position, text.PG);
                args << text.PG;
            }
            result.Ora += u')';
            result.PG = TranslateBuiltinFunction(NAME, result.PG, args);
            if (!found)
                TranslateOracleBuiltin(NAME, args, F, result);
        }
        // The error as Oracle's SQLERRM reads it, which a caller's WHEN OTHERS catches.
        if (NAME == u"RAISE_APPLICATION_ERROR" && isStatement && args.size() >= 2) {
            result.PG = QStringLiteral("RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'ORA' "
                                       "|| (") +
                        args[0] + QStringLiteral(")::int || ': ' || coalesce(") +
                        OracleText(args[1]) + QStringLiteral(", '')");
            return result;
        }
        // TO_CHAR's default form of a number, of a moment the session's format.
        if (NAME == u"TO_CHAR" && args.size() == 1)
            result.PG = TextOf(A->Child(QStringLiteral("expression")), args[0]);
        if (!found) {
            WarnUnknownRoutine(pgName);
            if (isStatement)
                result.PG = QStringLiteral("PERFORM ") + result.PG;
            if (!A)
                result.PG += QStringLiteral("()");
        } else if (const int filled = FilledParams(pgName, rowFilled, result.PG, paramCount, kind);
                   isStatement) {
            const QString selectList = OutParamsSelectList(outParams, args);
            if (selectList.isEmpty())
                result.PG = QStringLiteral("PERFORM ") +
                            CompleteCallArgs(result.PG, paramCount, kind, filled);
            else
                result.PG = QStringLiteral("SELECT ") + selectList + QStringLiteral(" FROM ") +
                            CompleteCallArgs(result.PG, paramCount, kind, filled) +
                            QStringLiteral(" AS kxq_out");
        } else {
            result.PG = QStringLiteral("(SELECT ") + pgName + QStringLiteral(".KXQ_RESULT FROM ") +
                        CompleteCallArgs(result.PG, paramCount, kind, filled) + u')';
        }
    } else if (type == u"trim_t") {
        if (const TXmlNode *trim = F->Child(QStringLiteral("trim_function"))) {
            result.Append(QStringLiteral("( "));
            // Which side and what character, as both dialects write them.
            const QString side = GetNodeAttribute(trim, QStringLiteral("trim_spec"));
            const TXmlNode *character = trim->Child(QStringLiteral("trim_character"));
            if (!side.isEmpty() || character) {
                if (!side.isEmpty())
                    result.Append(side + u' ');
                if (character) {
                    result.Append(GetInfoExpresie(character, false));
                    result.Append(QStringLiteral(" "));
                }
                result.Append(QStringLiteral("FROM "));
            }
            if (const TXmlNode *source = trim->Child(QStringLiteral("source_expr"))) {
                const TStringResult text = GetInfoExpresie(source, false);
                result.Ora += text.Ora;
                result.PG += IsTextLiteral(text.PG) ? text.PG : OracleText(text.PG);
            }
            result.Append(QStringLiteral(")"));
            // What trims to nothing is NULL in Oracle.
            result.PG = QStringLiteral("NULLIF(") + result.PG + QStringLiteral(", '')");
        }
    } else if (type == u"extract_t") {
        if (const TXmlNode *extract = F->Child(QStringLiteral("extract_function"))) {
            result.Append(QStringLiteral("( "));
            if (const TXmlNode *time = extract->Child(QStringLiteral("time")))
                result.Append(time->Text());
            if (const TXmlNode *expression = extract->Child(QStringLiteral("expression"))) {
                result.Append(QStringLiteral(" FROM "));
                result.Append(GetInfoExpresie(expression, false));
            }
            result.Append(QStringLiteral(")"));
        }
    } else if (type == u"cast_t") {
        if (const TXmlNode *cast = F->Child(QStringLiteral("cast_function"))) {
            const TXmlNode *expression = cast->Child(QStringLiteral("expression"));
            const TXmlNode *datatype = cast->Child(QStringLiteral("datatype"));
            const TXmlNode *target = datatype ? datatype->Child(QStringLiteral("value")) : nullptr;
            const TStringResult value = GetInfoExpresie(expression, false);
            const QString targetType = target ? target->Text().trimmed() : QString();
            result.Ora +=
                QStringLiteral("( ") + value.Ora + QStringLiteral(" AS ") + targetType + u')';
            result.PG = CastTo(targetType, expression, value.PG);
        }
    }
    const bool keep = F->Child(QStringLiteral("keep_dense_rank"));
    if (keep)
        result = TranslateKeepDenseRank(F, result);
    if (const TXmlNode *over = F->Child(QStringLiteral("over_clause")))
        result = TranslateAnalyticClause(over, keep, result);
    return result;
}

TStringResult TOracleToPostGre::GetOrderByItems(TXmlElement O)
{
    TStringResult items;
    const int n = CountChildNodes(O, QStringLiteral("order_by_item"));
    int i = 0;
    for (int c = 0; c < O->ChildCount(); ++c) {
        const TXmlNode *item = O->ChildAt(c);
        if (item->Name() != u"order_by_item")
            continue;
        ++i;
        QString order = GetNodeAttribute(item, QStringLiteral("sort_order"));
        if (order == u"none")
            order.clear();
        TStringResult key = GetInfoExpresie(item->Child(QStringLiteral("sort_key")), false);
        key.Append(u' ' + order);
        // Where NULLs sort, when written: both dialects read it the same way.
        if (const QString nulls = GetNodeAttribute(item, QStringLiteral("nulls")); !nulls.isEmpty())
            key.Append(QStringLiteral(" NULLS ") + nulls);
        items.Append(key);
        if (i < n)
            items.Append(QStringLiteral(", "));
    }
    return items;
}

// An analytic call keeps its window: dropped, the call would become a plain aggregate over
// the whole group (or fail as a window function without one). PostgreSQL writes the window as
// Oracle does. After a KEEP (DENSE_RANK ...) the call already stands in its own window there,
// which takes the partition.
TStringResult TOracleToPostGre::TranslateAnalyticClause(TXmlElement over, bool afterKeep,
                                                        const TStringResult &call)
{
    TStringResult partition;
    if (const TXmlNode *P = over->Child(QStringLiteral("partition_by_clause"))) {
        partition.Append(QStringLiteral("PARTITION BY "));
        for (const TXmlNode *item = P->FirstChild(); item; item = item->NextSibling()) {
            if (item != P->FirstChild())
                partition.Append(QStringLiteral(", "));
            partition.Append(GetInfoExpresie(item, false));
        }
    }
    TStringResult window;
    if (const TXmlNode *O = over->Child(QStringLiteral("order_by_clause"))) {
        window.Append(QStringLiteral(" ORDER BY "));
        window.Append(GetOrderByItems(O));
    }
    if (const TXmlNode *W = over->Child(QStringLiteral("windowing_clause"))) {
        // "offset PRECEDING", "CURRENT ROW", ...
        const auto bound = [this](const TXmlNode *B) {
            TStringResult text;
            if (const TXmlNode *offset = B ? B->Child(QStringLiteral("offset_expr")) : nullptr) {
                text.Append(GetInfoExpresie(offset, false));
                text.Append(QStringLiteral(" "));
            }
            text.Append(GetNodeAttribute(B, QStringLiteral("bound")));
            return text;
        };
        window.Append(u' ' + GetNodeAttribute(W, QStringLiteral("unit")) + u' ');
        const TXmlNode *end = W->Child(QStringLiteral("frame_end"));
        if (end)
            window.Append(QStringLiteral("BETWEEN "));
        window.Append(bound(W->Child(QStringLiteral("frame_start"))));
        if (end) {
            window.Append(QStringLiteral(" AND "));
            window.Append(bound(end));
        }
    }
    TStringResult result = call;
    result.Ora += QStringLiteral(" OVER (") + partition.Ora + window.Ora + u')';
    if (afterKeep && !partition.PG.isEmpty())
        result.PG = ReplaceFirst(result.PG, QStringLiteral(" OVER ( "),
                                 QStringLiteral(" OVER ( ") + partition.PG + u' ');
    else if (!afterKeep)
        result.PG += QStringLiteral(" OVER (") + partition.PG + window.PG + u')';
    return result;
}

// "kxq_out.<name>, ... INTO <argument>, ..." for the OUT parameters (position=name pairs, ";"
// between) of a procedure; empty when it has none that the call passes.
QString OutParamsSelectList(const QString &outParams, const QStringList &args)
{
    QStringList names;
    QStringList targets;
    for (const QString &pair : SplitText(outParams, u';')) {
        const qsizetype equals = pair.indexOf(u'=');
        bool ok = false;
        const int position = pair.left(equals).trimmed().toInt(&ok);
        if (equals < 0 || !ok || position < 1 || position > args.size())
            continue;
        names << QStringLiteral("kxq_out.") + pair.mid(equals + 1).trimmed();
        targets << args[position - 1];
    }
    if (names.isEmpty())
        return {};
    return names.join(QStringLiteral(", ")) + QStringLiteral(" INTO ") +
           targets.join(QStringLiteral(", "));
}

TStringResult TOracleToPostGre::TranslateKeepDenseRank(TXmlElement F, const TStringResult &call)
{
    TStringResult result = call;
    const TXmlNode *K = F->Child(QStringLiteral("keep_dense_rank"));
    result.PG = ReplaceFirst(result.PG, QStringLiteral("MAX"), QStringLiteral("LAST_VALUE"));
    result.Ora += QStringLiteral("KEEP (Dense_Rank ");
    result.PG += QStringLiteral(" OVER ( ");
    if (GetNodeAttribute(K, QStringLiteral("last")).toUpper() == u"TRUE")
        result.Ora += QStringLiteral(" LAST ");
    else if (GetNodeAttribute(K, QStringLiteral("first")).toUpper() == u"FALSE")
        result.Ora += QStringLiteral(" FIRST ");
    if (const TXmlNode *O = K->Child(QStringLiteral("order_by_clause"))) {
        result.Append(QStringLiteral(" ORDER BY "));
        result.Append(GetOrderByItems(O));
    }
    result.Append(QStringLiteral(") "));
    return result;
}
