#!/bin/sh
# The SQL check holds: the tree as it is passes, a statement (or a comment quoting one) planted
# in a file outside src/store/ makes it fail naming that file, and one in src/store/ passes.
check=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
if ! sh "$check" "$src" >"$work/out" 2>&1; then
    echo "the tree itself fails the SQL check:" >&2
    cat "$work/out" >&2
    exit 1
fi
plant() { # folder, file pattern, the line planted, whether the check must fail
    rm -rf "$work/src"
    cp -R "$src" "$work/src"
    file=$(find "$work/src/$1" -maxdepth 1 -name "$2" | sort | head -n 1)
    printf '%s\n' "$3" >>"$file"
    if sh "$check" "$work/src" >"$work/out" 2>&1; then
        [ "$4" = fails ] && echo "FAIL: '$3' planted in $file passed the SQL check" >&2 && status=1
    elif [ "$4" = passes ]; then
        echo "FAIL: '$3' planted in $file failed the SQL check:" >&2
        cat "$work/out" >&2
        status=1
    elif ! grep -q "^$file:" "$work/out"; then
        echo "FAIL: '$3' planted in $file failed without naming it:" >&2
        cat "$work/out" >&2
        status=1
    fi
}
plant hunt '*.cpp' 'const char* q = "UPDATE LARKWAY SET ANSWER = ? WHERE ID = ?";' fails
plant challenges '*.cpp' 'const char* q = "SELECT ANSWER FROM LWANSWERS WHERE CODEID = ?";' fails
plant scoring '*.h' '// "SELECT POINTS FROM LARKWAY WHERE CATEGORY = '"'points'"'"' fails
plant screens '*.cpp' 'const char* q = "DELETE FROM LARKWAY";' fails
plant app '*.cpp' 'const char* q = "INSERT INTO LARKWAY (ID) VALUES (1)";' fails
plant platform '*.cpp' 'const char* q = "CREATE TABLE T (A)";' fails
plant ui '*.cpp' 'const char* q = "PRAGMA user_version";' fails
plant store '*.cpp' 'constexpr const char* q = "SELECT ID FROM LARKWAY";' passes
plant scoring '*.cpp' 'const QString title = QStringLiteral("CREATE YOUR OWN");' passes
exit $status
