#!/usr/bin/env bash
# scripts/deb-src-list.sh on apt configurations laid out by hand: each case is a one-line
# sources.list, files in the parts folder, and the deb822 list expected back. The result must
# also be a source list that apt itself reads without complaint.
set -u
script=$(cd "$(dirname "$0")/../../scripts" && pwd)/deb-src-list.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case NAME: reads the files from the here-documents that follow, separated by lines "== FILE"
# (sources.list, or parts/NAME) and "== expected".
run_case() {
    local name=$1 dir=$work/$1
    mkdir -p "$dir/parts"
    awk -v dir="$dir" '/^== / { file = dir "/" $2; printf "" > file; next } { print >> file }'
    [ -f "$dir/sources.list" ] || : > "$dir/sources.list"

    "$script" "$dir/sources.list" "$dir/parts" > "$dir/actual" 2> "$dir/errors"
    if ! diff -u "$dir/expected" "$dir/actual" > "$dir/diff" || [ -s "$dir/errors" ]; then
        echo "FAIL: $name"; sed 's/^/    /' "$dir/diff" "$dir/errors"; failures=$((failures + 1)); return
    fi

    mkdir -p "$dir/check/parts" "$dir/check/lists/partial"
    cp "$dir/actual" "$dir/check/parts/generated.sources"
    apt-cache -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$dir/check/parts" \
              -o Dir::State::Lists="$dir/check/lists" -o Dir::Cache="$dir/check" policy > /dev/null 2> "$dir/apt-errors"
    if grep -q '^E:' "$dir/apt-errors"; then
        echo "FAIL: $name: apt refuses the list"; sed 's/^/    /' "$dir/apt-errors"; failures=$((failures + 1)); return
    fi
    echo "ok: $name"
}

run_case "one-line entries with options" <<'EOF'
== sources.list
# the machine's mirror
deb [arch=amd64 signed-by=/usr/share/keyrings/mirror.gpg] http://mirror.example/debian bookworm main contrib
deb-src http://mirror.example/debian bookworm main
deb [ trusted=yes ] http://proxy.example:3142/debian-security bookworm-security main   # via the proxy

deb http://flat.example/repo ./
== expected
Types: deb-src
URIs: http://mirror.example/debian
Suites: bookworm
Components: main contrib
Signed-By: /usr/share/keyrings/mirror.gpg

Types: deb-src
URIs: http://proxy.example:3142/debian-security
Suites: bookworm-security
Components: main
Trusted: yes

Types: deb-src
URIs: http://flat.example/repo
Suites: ./

EOF

run_case "deb822 stanzas" <<'EOF'
== parts/debian.sources
Types: deb
# a comment inside the stanza
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main
Architectures: amd64
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://only-sources.example/debian
Suites: bookworm
Components: main

Types: deb
Enabled: no
URIs: http://disabled.example/debian
Suites: bookworm
Components: main
== parts/both.sources
Types: deb deb-src
URIs: http://both.example/debian
Suites: bookworm
Architectures: amd64 arm64
Components: main non-free
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 mQINBFxZ
 -----END PGP PUBLIC KEY BLOCK-----
== parts/old.list.disabled
deb http://ignored.example/debian bookworm main
== expected
Types: deb-src
URIs: http://both.example/debian
Suites: bookworm
Components: main non-free
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 mQINBFxZ
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb-src
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

EOF

run_case "both forms together" <<'EOF'
== sources.list
deb http://one-line.example/debian bookworm main
== parts/extra.list
deb http://extra.example/debian bookworm-backports main
== parts/debian.sources
Types: deb
URIs: http://deb822.example/debian
Suites: bookworm
Components: main
== expected
Types: deb-src
URIs: http://one-line.example/debian
Suites: bookworm
Components: main

Types: deb-src
URIs: http://extra.example/debian
Suites: bookworm-backports
Components: main

Types: deb-src
URIs: http://deb822.example/debian
Suites: bookworm
Components: main

EOF

run_case "no deb entries" <<'EOF'
== sources.list
deb-src http://mirror.example/debian bookworm main
== expected
EOF

[ $failures -eq 0 ] || exit 1
