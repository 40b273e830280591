#!/usr/bin/env bash
# Random user actions on the real executable under openbox on Xvfb, through
# real input, compared with the reference model after every action.
# Usage: random.sh PROGRAM DRIVER FORMS_DIR [ACTIONS_PER_SEED] [SEEDS...]
set -euo pipefail
source "$(dirname "$0")/../desktop/all.sh"
program=${1:?program}
driver=${2:?driver}
forms=${3:?forms folder}
actions=${4:-100}
shift 4 || shift $#
seeds=("$@")
[[ ${#seeds[@]} -gt 0 ]] || seeds=(1 2 3)
start_desktop
for seed in "${seeds[@]}"; do
    status=0
    "$driver" "$program" "$forms" "$seed" "$actions" || status=$?
    # The driver says what differed; one killed says nothing itself.
    (( status <= 128 )) || fail "seed $seed: the driver was killed by SIG$(kill -l $((status - 128)))"
    (( status == 0 )) || fail "seed $seed: the driver ended with status $status"
    echo "ok: seed $seed, $actions actions"
done
echo "${#seeds[@]} passed, 0 failed"
