#!/usr/bin/env bash
# Prints, as a deb822 source list, a "deb-src" entry for every "deb" entry of the machine's
# apt configuration: same URIs, suites, components and keys. So source packages come from
# wherever the machine gets its packages (its mirror or proxy).
# Usage: scripts/deb-src-list.sh [SOURCES-LIST SOURCES-PARTS-FOLDER]
#   without arguments the files apt itself reads (Dir::Etc::SourceList and ::SourceParts)
set -euo pipefail

if [ $# -eq 2 ]; then
    list=$1 parts=$2
elif [ $# -eq 0 ]; then
    eval "$(apt-config shell list Dir::Etc::SourceList/f parts Dir::Etc::SourceParts/d)"
else
    echo "usage: $0 [SOURCES-LIST SOURCES-PARTS-FOLDER]" >&2
    exit 2
fi

one_line_files=() deb822_files=()
[ -f "${list:-}" ] && one_line_files+=("$list")
for file in "${parts:-/nonexistent}"/*.list; do [ -f "$file" ] && one_line_files+=("$file"); done
for file in "${parts:-/nonexistent}"/*.sources; do [ -f "$file" ] && deb822_files+=("$file"); done

# One-line form: deb [option=value ...] URI SUITE [COMPONENT ...]
one_line_to_deb822() {
    awk '
        { sub (/#.*/, "") }
        $1 != "deb" { next }
        {
            # The options may be written "[a=b c=d]" or "[ a=b ]": collect them up to "]".
            n = 2; options = ""
            if ($2 ~ /^\[/) {
                for (; n <= NF; ++n) {
                    options = options " " $n
                    if ($n ~ /\]$/) { ++n; break }
                }
                gsub (/[\[\]]/, " ", options)
            }
            if (NF < n + 1) next
            printf "Types: deb-src\nURIs: %s\nSuites: %s\n", $n, $(n + 1)
            components = ""
            for (i = n + 2; i <= NF; ++i) components = components (components == "" ? "" : " ") $i
            if (components != "") printf "Components: %s\n", components
            count = split (options, option, " ")
            for (i = 1; i <= count; ++i) {
                split (option[i], pair, "=")
                key = tolower (pair[1])
                # Architectures, languages and index targets mean nothing for sources.
                if (key == "arch" || key == "lang" || key == "target" || pair[2] == "") continue
                if (key == "signed-by") key = "Signed-By"
                else if (key == "trusted") key = "Trusted"
                printf "%s: %s\n", key, substr (option[i], length (pair[1]) + 2)
            }
            printf "\n"
        }' "$@"
}

# deb822 form: every stanza whose Types name "deb" and that is not disabled, with Types
# deb-src and its other fields (continuation lines too) as they are, but Architectures.
deb822_to_deb822() {
    awk '
        function flush () {
            if (isDeb && ! disabled && fields != "") printf "Types: deb-src\n%s\n", fields
            fields = ""; isDeb = 0; disabled = 0; skipping = 0
        }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ { if (! skipping) fields = fields $0 "\n"; next }
        {
            name = tolower ($0); sub (/:.*/, "", name)
            value = $0; sub (/^[^:]*:[ \t]*/, "", value)
            skipping = 0
            if (name == "types") {
                count = split (value, types, /[ \t]+/)
                for (i = 1; i <= count; ++i) if (types[i] == "deb") isDeb = 1
                skipping = 1
            } else if (name == "enabled") {
                disabled = tolower (value) == "no"
                skipping = 1
            } else if (name == "architectures") {
                skipping = 1
            } else {
                fields = fields $0 "\n"
            }
        }
        END { flush() }' "$@"
}

[ ${#one_line_files[@]} -gt 0 ] && one_line_to_deb822 "${one_line_files[@]}"
for file in "${deb822_files[@]}"; do deb822_to_deb822 "$file"; done
exit 0
