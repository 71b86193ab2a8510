# Starts a private CUPS server with a PDF queue and a raw queue for the printing tests. Sourced by
# test.sh.
# Where cupsd cannot be started it exports nothing (the printing tests then skip); it never fails.
#
# Exports on success:
#   CUPS_SERVER           the server's local socket (libcups and so Qt talk only to it)
#   KOLVEX_CUPS_SPOOL     the spool directory; job documents are kept there (d<job>-<n> files)
#   KOLVEX_CUPS_PDF_OUT   where the CUPS-PDF backend writes its output for the current user
#   KOLVEX_CUPS_PRINTER   the PDF queue, also the server's default printer
#   KOLVEX_CUPS_RAW_PRINTER  a raw queue (no driver, /dev/null as its device): printer codes pass
#                         unchanged, and the spool keeps each job's bytes (d<job>-001)
# The server is stopped (by its process id) and its directory removed when the shell exits.

kolvex_start_cups() {
    local cupsd_bin ppd dir pid i queue=KolvexPDF raw=KolvexRaw
    cupsd_bin=$(command -v cupsd || true)
    [ -n "$cupsd_bin" ] || cupsd_bin=/usr/sbin/cupsd
    [ -x "$cupsd_bin" ] || return 0
    command -v lpadmin >/dev/null 2>&1 || return 0
    ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
    [ -f "$ppd" ] && [ -x /usr/lib/cups/backend/cups-pdf ] || return 0
    # The backends and the PDF backend's output directories need a root server.
    [ "$(id -u)" -eq 0 ] || return 0

    dir=$(mktemp -d /tmp/kolvex-cups.XXXXXX) || return 0
    mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/run" "$dir/log" || return 0
    chmod 0755 "$dir" "$dir/etc" "$dir/run"
    chmod 0710 "$dir/spool"
    chgrp lp "$dir/spool" 2>/dev/null || true
    chmod 1770 "$dir/spool/tmp"
    chgrp lp "$dir/spool/tmp" 2>/dev/null || true

    cat >"$dir/cups-files.conf" <<EOF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/run
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
SystemGroup root
FileDevice Yes
Sandboxing Relaxed
EOF
    cat >"$dir/cupsd.conf" <<EOF
Listen $dir/cups.sock
LogLevel warn
Browsing No
WebInterface No
PreserveJobFiles Yes
PreserveJobHistory Yes
MaxJobs 0
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

    "$cupsd_bin" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
    pid=$!
    for i in $(seq 1 50); do
        [ -S "$dir/cups.sock" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -S "$dir/cups.sock" ]; then
        kill "$pid" 2>/dev/null || true
        rm -rf "$dir"
        return 0
    fi

    if ! lpadmin -h "$dir/cups.sock" -p "$queue" -E -v cups-pdf:/ -P "$ppd" >>"$dir/log/cupsd.out" 2>&1 ||
        ! lpadmin -h "$dir/cups.sock" -d "$queue" >>"$dir/log/cupsd.out" 2>&1 ||
        ! lpadmin -h "$dir/cups.sock" -p "$raw" -E -v file:///dev/null >>"$dir/log/cupsd.out" 2>&1; then
        kill "$pid" 2>/dev/null || true
        rm -rf "$dir"
        return 0
    fi

    # The PDF backend writes to the directory its configuration names, "${HOME}/PDF" by default,
    # with HOME the submitting user's home.
    local out home
    out=$(sed -n 's/^[[:space:]]*Out[[:space:]]\+//p' /etc/cups/cups-pdf.conf 2>/dev/null | tail -n 1)
    [ -n "$out" ] || out='${HOME}/PDF'
    home=$(getent passwd "$(id -un)" | cut -d: -f6)
    out=${out//\$\{HOME\}/$home}
    out=${out//\$\{USER\}/$(id -un)}

    export CUPS_SERVER="$dir/cups.sock"
    export KOLVEX_CUPS_SPOOL="$dir/spool"
    export KOLVEX_CUPS_PDF_OUT="$out"
    export KOLVEX_CUPS_PRINTER="$queue"
    export KOLVEX_CUPS_RAW_PRINTER="$raw"
    export KOLVEX_CUPS_DIR="$dir"
    export KOLVEX_CUPS_PID="$pid"
    # shellcheck disable=SC2064 # expand now: the values belong to this server
    trap "kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf '$dir'" EXIT
    return 0
}

kolvex_start_cups || true
