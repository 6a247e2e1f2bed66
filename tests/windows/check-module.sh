#!/usr/bin/env bash
# Checks the built Windows module from the outside: bundle layout, PE type, exported entries,
# imported DLLs, and the version resource and manifest read back from the file.
# Usage: check-module.sh path/to/Quavel.vst3 (the bundle folder)
set -uo pipefail

bundle=${1:?usage: $0 Quavel.vst3-bundle-folder}
here=$(cd "$(dirname "$0")" && pwd)
dll=$bundle/Contents/x86_64-win/Quavel.vst3
objdump=x86_64-w64-mingw32-objdump
failures=0

check() {
    local name=$1 expected=$2 actual=$3
    if [ "$expected" == "$actual" ]; then
        echo "ok    $name"
    else
        echo "FAIL  $name"
        diff <(echo "$expected") <(echo "$actual") | sed 's/^/      /'
        failures=$((failures + 1))
    fi
}

if [ ! -f "$dll" ]; then
    echo "FAIL  module file $dll missing"
    exit 1
fi
headers=$($objdump -p "$dll")

check "PE32+ x86-64 DLL" "pei-x86-64 020b DLL" \
    "$($objdump -f "$dll" | grep -o 'pei-x86-64' | head -n 1) $(awk '$1 == "Magic" {print $2}' <<<"$headers") $(grep -m1 -o -w 'DLL' <<<"$(sed -n '/^Characteristics/,/^$/p' <<<"$headers")")"

check "exports exactly the three entries" "$(printf '%s\n' ExitDll GetPluginFactory InitDll)" \
    "$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | awk '/^\t\[/ {print $3}' | sort)"

# Windows' own DLLs only: nothing from the MinGW runtime (libstdc++, libgcc, winpthread) or
# any other library that would have to ship next to the module.
allowed_imports="advapi32.dll comctl32.dll comdlg32.dll crypt32.dll dwmapi.dll dxgi.dll gdi32.dll
imm32.dll iphlpapi.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll rpcrt4.dll setupapi.dll
shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll wininet.dll winmm.dll ws2_32.dll
wsock32.dll"
imports=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$headers" | sort -u)
unexpected=$(comm -23 <(echo "$imports") <(tr -s ' \n' '\n' <<<"$allowed_imports" | sort -u))
check "imports only Windows system DLLs" "" "$unexpected"
check "imports kernel32.dll" "kernel32.dll" "$(grep -x kernel32.dll <<<"$imports")"

check "resources: the version resource and the manifest" \
    "$(printf '%s\n' 'type=16 name=1 language=1033' 'type=24 name=2 language=1033')" \
    "$(wrestool -l "$dll" | sed -E 's/^--type=([0-9]+) --name=([0-9]+) --language=([0-9]+).*/type=\1 name=\2 language=\3/')"

expected_version="root=VS_VERSION_INFO
fixed.signature=0xfeef04bd
fixed.file_version=1.4.0.0
fixed.product_version=0.0.0.0
fixed.file_flags_mask=0x3f
fixed.file_flags=0x0
fixed.file_os=0x40004
fixed.file_type=0x2
fixed.file_subtype=0x0
fixed.file_date=0.0.0.0
block=StringFileInfo
string_table=040904E4
string.CompanyName=Pellory
string.FileDescription=Quavel
string.FileVersion=1.4.0
string.ProductName=Quavel
string.ProductVersion=1.4.0
block=VarFileInfo
var.Translation=0x0409/1252"
check "version resource" "$expected_version" \
    "$(wrestool -x --raw --type=16 --name=1 "$dll" | perl "$here/dump-version-resource.pl" 2>&1)"

# The manifest's attributes, one element per line, attributes sorted.
manifest=$(wrestool -x --raw --type=24 --name=2 --language=1033 "$dll")
check "manifest is UTF-8 XML" '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' "$(head -n 1 <<<"$manifest")"
check "manifest content" \
'assembly manifestVersion="1.0" xmlns="urn:schemas-microsoft-com:asm.v1"
trustInfo xmlns="urn:schemas-microsoft-com:asm.v3"
security
requestedPrivileges
requestedExecutionLevel level="asInvoker" uiAccess="false"
dependency
dependentAssembly
assemblyIdentity language="*" name="Microsoft.Windows.Common-Controls" processorArchitecture="*" publicKeyToken="6595b64144ccf1df" type="win32" version="6.0.0.0"' \
    "$(perl -0777 -ne '
        s/<\?xml.*?\?>//s;
        while (/<([A-Za-z]+)((?:\s+[\w:]+="[^"]*")*)\s*\/?>/g)
        {
            my ($tag, $attributes) = ($1, $2);
            my @pairs = sort $attributes =~ /([\w:]+="[^"]*")/g;
            print join (" ", $tag, @pairs), "\n";
        }' <<<"$manifest")"

echo
if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed for $dll"
    exit 1
fi
echo "all checks passed for $dll"
