# Sourced by the packaging tests. expected_files PROGRAM... prints, sorted, every file an
# installation holds below its prefix: the programs and their manual pages, the package's
# copyright and changelog, with matrix-ctl its shell completion, with matrix-server its
# systemd user unit, and with matrix-control its menu entry and its icon in every size.
icon_sizes=(16 22 24 32 48 64 128 256)

expected_files() {
  local program size
  {
    for program in "$@"; do echo "bin/$program"; echo "share/man/man1/$program.1.gz"; done
    echo share/doc/matrix-control/copyright
    echo share/doc/matrix-control/changelog.gz
    if [[ " $* " == *" matrix-ctl "* ]]; then
      echo share/bash-completion/completions/matrix-ctl
      echo share/zsh/vendor-completions/_matrix-ctl
    fi
    if [[ " $* " == *" matrix-server "* ]]; then echo lib/systemd/user/matrix-server.service; fi
    if [[ " $* " == *" matrix-control "* ]]; then
      echo share/applications/matrix-control.desktop
      echo share/icons/hicolor/scalable/apps/matrix-control.svg
      for size in "${icon_sizes[@]}"; do echo "share/icons/hicolor/${size}x${size}/apps/matrix-control.png"; done
    fi
  } | sort
}

# skip_without TOOL PACKAGE: ends the test as skipped when TOOL is not installed.
skip_without() {
  command -v "$1" >/dev/null && return 0
  echo "SKIP: $1 is missing (Debian package $2; scripts/deps.sh installs it)"
  exit 77
}
