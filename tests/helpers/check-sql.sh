#!/bin/sh
# Every SQL text of the app lives in src/store/: no statement, nor a comment quoting one, in any
# other folder of src/. Names each file and line that holds one.
src=$1
sql='\b(SELECT|INSERT +INTO|UPDATE +[A-Za-z_]+ +SET|DELETE +FROM|(CREATE|DROP|ALTER) +(TABLE|INDEX|UNIQUE|TRIGGER|VIEW)|PRAGMA|SAVEPOINT|ROLLBACK|COMMIT)\b'
if find "$src" \( -path "$src/store" -prune \) -o \( -name '*.cpp' -o -name '*.h' \) -print |
    xargs grep -nHE "$sql"; then
    echo "SQL text outside src/store/" >&2
    exit 1
fi
exit 0
