#!/usr/bin/env bash
# Fails when the parsed command line reaches below a command's entry point. Only the parse (the
# line itself, the parser, the option and command tables, main) and the command files include
# CommandLine.h, and in a command file only a command's entry (Run...), its check (Check...) and
# the one function that settles its request (...Of) take the line: every helper below them takes
# settled library types. Usage: scripts/command-line-readers.sh [CLI_FOLDER]
set -euo pipefail
folder=${1:-$(dirname "$0")/../cli}
cd "$folder"

parse='^(CommandLine\.h|CommandLineParser\.(h|cpp)|OptionTable\.(h|cpp)|CommandTable\.(h|cpp)|main\.cpp)$'
commands='^(Commands|DiffCommand|RecoveryCommands|PackCommands)\.(h|cpp)$'

failed=0
for file in *.h *.cpp; do
    [ -e "$file" ] || continue
    if [[ $file =~ $parse ]]; then
        continue
    fi
    if ! [[ $file =~ $commands ]]; then
        if grep -q '#include "\(cli/\)\{0,1\}CommandLine.h"' "$file" ||
            grep -q 'CommandLine&' "$file"; then
            echo "$file: reads the command line below a command's entry point" >&2
            failed=1
        fi
        continue
    fi
    # Each function that takes the line, by its name: "Type Name(const CommandLine& line".
    while IFS= read -r taker; do
        name=$(sed 's/(.*//; s/.*[ *&]//' <<<"$taker")
        if ! [[ $name =~ ^(Run|Check)[A-Z] || $name =~ Of$ ]]; then
            echo "$file: $name takes the command line; it should take a settled request" >&2
            failed=1
        fi
    done < <(grep -E '^[A-Za-z].*[A-Za-z0-9_]+\((const )?CommandLine&' "$file" || true)
done
if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "The command line is read by the commands' entry points alone"
