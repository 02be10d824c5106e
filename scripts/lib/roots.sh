# shellcheck shell=bash
# Roots of other Debian releases, made from Debian's packages and kept in the
# dependency cache, entered with chroot: a new machine of that release, as a
# newcomer has it. Source it after scripts/lib.sh and scripts/lib/deps.sh.

# debian_mirror: the Debian archive that this machine's apt installs from (the
# first deb entry of Debian's own lists, deb822 or one-line), so that a root of
# another release comes from the same place.
debian_mirror() {
    local uri
    uri=$(sed -n 's/^URIs: *\([^ ]*\/debian\)\/*$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null |
        head -n 1)
    [ -n "$uri" ] || uri=$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\/debian\)\/* .*/\2/p' \
        /etc/apt/sources.list 2>/dev/null | head -n 1)
    [ -n "$uri" ] || { echo "roots.sh: no Debian archive among apt's sources" >&2; return 1; }
    echo "$uri"
}

# debian_root RELEASE: prints the tarball of a minimal Debian RELEASE (trixie,
# forky: the minbase variant, with git and ca-certificates), made by mmdebstrap
# from Debian's packages and checked against Debian's keys, as apt checks
# them. Kept between runs under the name of the release and the month, so that
# a later month makes it anew from that month's packages. Stable releases get
# their updates and security suites too.
debian_root() {
    local release=$1 tarball mirror
    tarball=$(deps_prefix "roots/debian-$release-$(date -u +%Y-%m).tar")
    [ ! -f "$tarball" ] || { echo "$tarball"; return 0; }
    mirror=$(debian_mirror) || return 1
    local suites=("deb $mirror $release main") options=()
    if [ "$release" = forky ] || [ "$release" = sid ]; then
        # The archive's lists of a release in the making are signed for a week
        # at a time; a mirror that holds them longer serves them past that date.
        # Their signatures are still checked, in the root too.
        options=(--aptopt='Acquire::Check-Valid-Until "false"')
    else
        suites+=("deb $mirror $release-updates main" "deb ${mirror%/debian}/debian-security $release-security main")
    fi
    mkdir -p "$(dirname "$tarball")"
    echo "Making a Debian $release root from $mirror (once a month): $tarball" >&2
    mmdebstrap --quiet --variant=minbase --include=git,ca-certificates --format=tar "${options[@]}" \
        "$release" "$tarball.part" "${suites[@]}" >&2 ||
        { rm -f "$tarball.part"; echo "roots.sh: mmdebstrap could not make the $release root" >&2; return 1; }
    mv "$tarball.part" "$tarball"
    echo "$tarball"
}

# fresh_root RELEASE DIR: DIR anew as a root of Debian RELEASE (debian_root,
# after installing mmdebstrap), with a fresh clone of this repository's HEAD as
# /root/glowpond: a new machine of that release with the code checked out, as
# a newcomer has it. Needs root.
fresh_root() {
    local release=$1 dir=$2 tarball
    [ "$(id -u)" -eq 0 ] || fail "makes and enters a root with chroot: run it as root"
    install_packages roots
    tarball=$(debian_root "$release") || fail "making the Debian $release root"
    rm -rf "$dir"
    mkdir -p "$dir"
    tar -xf "$tarball" -C "$dir"
    clone_head "$dir/root/glowpond" || fail "cloning this repository into $dir"
    # The certificate authorities that this machine trusts besides Debian's
    # (update-ca-certificates' local ones, such as a proxy's that inspects
    # TLS), trusted in the root too: its network is this machine's.
    if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
        cp /usr/local/share/ca-certificates/*.crt "$dir/usr/local/share/ca-certificates/"
        in_root "$dir" update-ca-certificates >/dev/null 2>&1 ||
            fail "update-ca-certificates in $dir, with this machine's local certificate authorities"
    fi
}

# in_root DIR COMMAND...: runs COMMAND as root in the root DIR, in
# /root/glowpond, with a clean environment (no DISPLAY; GLOWPOND_DISPLAY_BASE is
# kept), in a mount namespace of its own that holds /proc, /sys, /dev, this
# machine's /tmp, and, kept between runs, apt's downloads and npm's cache
# (~/.npm/_cacache, which keeps each package under its checksum); nothing
# stays mounted once it ends. Its status
# is COMMAND's. The shared /tmp shows each side the other's X displays (their
# lock files and sockets), so that xvfb-run -a in the root never takes a
# display number that a server outside it is using, or the other way round.
in_root() {
    local dir=$1 archives npm_cache
    shift
    archives=$(deps_prefix "roots/apt-archives-$(basename "$dir")")
    npm_cache=$(deps_prefix roots/npm-cache)
    mkdir -p "$archives/partial" "$npm_cache" "$dir/root/.npm/_cacache"
    cp /etc/resolv.conf "$dir/etc/resolv.conf"
    # shellcheck disable=SC2016 # the inner bash expands its own arguments
    unshare --mount --propagation private bash -euc '
        dir=$1 archives=$2 npm_cache=$3
        shift 3
        mount -t proc proc "$dir/proc"
        mount --rbind /sys "$dir/sys"
        mount --rbind /dev "$dir/dev"
        mount --bind /tmp "$dir/tmp"
        mount --bind "$archives" "$dir/var/cache/apt/archives"
        mount --bind "$npm_cache" "$dir/root/.npm/_cacache"
        exec chroot "$dir" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
            GLOWPOND_DISPLAY_BASE="${GLOWPOND_DISPLAY_BASE:-99}" \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            /bin/bash -c "cd /root/glowpond && \"\$@\"" bash "$@"' bash "$dir" "$archives" "$npm_cache" "$@"
}

# newcomer_in_root DIR: in the root DIR (fresh_root), what the README's quick
# start has a newcomer run on a machine without a display:
# GLOWPOND_HEADLESS=1 scripts/demo.sh, which must end with status 0 and leave a
# frame summary and a screenshot the size of the field (the build's
# field-size.txt), then scripts/test.sh, every test.
newcomer_in_root() {
    local dir=$1 output started=$SECONDS
    output=$(in_root "$dir" env GLOWPOND_HEADLESS=1 scripts/demo.sh 2>&1) ||
        fail "scripts/demo.sh in $dir ended with a failure:"$'\n'"$output"
    printf '%s\n' "$output"
    grep -qE '^frames [1-9][0-9]*, median [0-9.]+ ms' <<<"$output" ||
        fail "scripts/demo.sh in $dir printed no frame summary"
    local release=$dir/root/glowpond/build/release size
    size=$(cat "$release/field-size.txt") || fail "scripts/demo.sh in $dir left no $release/field-size.txt"
    [ "$(identify -format %wx%h "$release/screenshot.png" 2>/dev/null)" = "$size" ] ||
        fail "scripts/demo.sh in $dir left no $size screenshot"
    in_root "$dir" scripts/test.sh || fail "scripts/test.sh in $dir (above)"
    echo "$(basename "$0"): scripts/demo.sh and scripts/test.sh passed in $dir in $((SECONDS - started)) s"
}

# readme_in_root DIR: in the root DIR, after newcomer_in_root, the README's
# other commands as it gives them, on that release's own packages:
# SDL_VIDEODRIVER=dummy build/release/glowpond ends at once with status 1 and
# its "Error in CSDL::CreateRenderer" line; SDL_VIDEODRIVER=offscreen runs it
# with no display, printing frame lines, until SIGTERM ends it with status 0;
# scripts/web.sh 0 builds the page and serves it, and the address it prints
# answers with the page (fetched with the release's Node.js).
readme_in_root() {
    local dir=$1 output status started=$SECONDS
    status=0
    output=$(in_root "$dir" env SDL_VIDEODRIVER=dummy build/release/glowpond 2>&1) || status=$?
    local expected="Error in CSDL::CreateRenderer : Couldn't find matching render driver"
    if [ "$status" -ne 1 ] || [ "$output" != "$expected" ]; then
        fail "SDL_VIDEODRIVER=dummy build/release/glowpond in $dir: status $status, not 1 with the" \
            "README's line:"$'\n'"$output"
    fi
    status=0
    output=$(in_root "$dir" timeout --preserve-status -s TERM 2 env SDL_VIDEODRIVER=offscreen \
        build/release/glowpond 2>&1) || status=$?
    if [ "$status" -ne 0 ] || ! grep -qE '^[0-9]+\.[0-9]{6}$' <<<"$output"; then
        fail "SDL_VIDEODRIVER=offscreen build/release/glowpond in $dir: status $status after SIGTERM," \
            "$(grep -cE '^[0-9]+\.[0-9]{6}$' <<<"$output" || true) frame lines:"$'\n'"$(tail -n 5 <<<"$output")"
    fi
    # web.sh serves until it is stopped: its address fetched, then it ends.
    # shellcheck disable=SC2016 # the root's bash expands its own variables
    in_root "$dir" bash -c '
        log=build/web-sh.log
        scripts/web.sh 0 >"$log" 2>&1 &
        server=$!
        trap "kill $server 2>/dev/null || true" EXIT
        for _ in $(seq 600); do
            address=$(grep -m 1 -o "^http:[^ ]*" "$log" || true)
            if [ -n "$address" ] || ! kill -0 "$server" 2>/dev/null; then break; fi
            sleep 1
        done
        [ -n "${address:-}" ] || { cat "$log"; echo "scripts/web.sh printed no address" >&2; exit 1; }
        # Node.js 18 calls its fetch experimental, on standard error.
        node --no-warnings -e "fetch(process.argv[1]).then(async (response) => {
                const page = await response.text();
                if (!response.ok || !page.includes(\"<title>Glowpond</title>\"))
                  throw new Error(\"status \" + response.status + \": \" + page.slice(0, 200));
              }).catch((error) => { console.error(error.message); process.exit(1); })" "$address" ||
            { echo "the page at $address (scripts/web.sh) is not the page" >&2; exit 1; }
        echo "scripts/web.sh served the page at $address"' ||
        fail "scripts/web.sh in $dir (above)"
    echo "$(basename "$0"): the README's other commands passed in $dir in $((SECONDS - started)) s"
}
