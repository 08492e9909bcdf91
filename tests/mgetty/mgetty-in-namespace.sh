#!/bin/sh
# mgetty-in-namespace.sh LINE_DIR PTY: runs mgetty on the pseudo-terminal PTY
# as the modem line /dev/ttyV0, with everything it reads or writes on the
# system taken from LINE_DIR. Run as root in a mount namespace of its own:
#
#   unshare --mount --propagation private sh mgetty-in-namespace.sh LINE_DIR PTY
#
# so that no mount reaches the host. LINE_DIR holds the mount points dev/,
# etc-mgetty/ (mgetty's configuration), run/ (holding lock/ and utmp) and
# log/ (holding mgetty/ and wtmp). The host's files stay as they are: the
# mounts are made without writing /run/mount/utab (-n), and mgetty's lock,
# pid file, utmp and wtmp records and log all land in LINE_DIR.
set -eu
line_dir=$1
pty=$2

# A /dev of its own: the few nodes the line's programs use, and the line.
dev=$line_dir/dev
mount -n -t tmpfs -o mode=755 tolva-test-dev "$dev"
for node in null zero full random urandom tty; do
  : > "$dev/$node"
  mount -n --bind "/dev/$node" "$dev/$node"
done
ln -s /proc/self/fd "$dev/fd"
ln -s /proc/self/fd/0 "$dev/stdin"
ln -s /proc/self/fd/1 "$dev/stdout"
ln -s /proc/self/fd/2 "$dev/stderr"
mkdir "$dev/pts"
mount -n --bind /dev/pts "$dev/pts"
: > "$dev/ttyV0"
mount -n --bind "$pty" "$dev/ttyV0"
mount -n --move "$dev" /dev

# mgetty reads its configuration only from /etc/mgetty; /var/lock is /run/lock.
mount -n --bind "$line_dir/run" /run
mount -n --bind "$line_dir/etc-mgetty" /etc/mgetty
mount -n --bind "$line_dir/log" /var/log

exec /sbin/mgetty ttyV0
