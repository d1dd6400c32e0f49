# Counting failures in an end-to-end script (sourced): fail records one and
# goes on, finish ends the script with the verdict.
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures failure(s)"
        exit 1
    fi
    echo "all passed"
}
