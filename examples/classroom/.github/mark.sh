# Marks every .kxp program of the learner's repository against the task; the exit code is the
# mark: 0 every case passed, 1 a case failed or a program could not be read.
# Run from the repository's top folder with sh, as the workflow does: sh .github/mark.sh
here=$(dirname "$0")
exec kestrix-check test "$here/task.toml" . --report text
