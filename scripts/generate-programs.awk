# Writes COUNT program files into DIR/NN/ (a hundred to a folder), as a class might hand them in:
# variations of the adding program with some wrong addresses, crashes, loops and divisions.
#   awk -v DIR=folder -v COUNT=10000 -f scripts/generate-programs.awk
function word(n,    s, i) {
    s = ""
    for (i = 7; i >= 0; i--) {
        s = s (int(n / 2 ^ i) % 2)
    }
    return s
}
function pick(list,    parts, n) {
    n = split(list, parts, " ")
    return parts[int(rand() * n) + 1]
}
BEGIN {
    srand(20240610)
    header = "Kestrix : CPU : MS Contents"
    for (p = 0; p < COUNT; p++) {
        folder = sprintf("%s/%02d", DIR, int(p / 100))
        if (p % 100 == 0) {
            system("mkdir -p '" folder "'")
        }
        path = sprintf("%s/p%05d.KXP", folder, p)
        # LOAD 6, ADD 7, STORE 5, STOP, each now and then replaced by a learner's slip.
        cell[0] = rand() < 0.9 ? "00000110" : pick("00000111 00001001 10010000")
        cell[1] = rand() < 0.9 ? "00010111" : pick("00110111 01000111 01010101 00010110")
        cell[2] = rand() < 0.9 ? "00100101" : pick("00100100 00101000 10110000")
        cell[3] = rand() < 0.9 ? "11110000" : pick("00000000 10010000 10100000")
        cell[4] = "00000000"
        cell[5] = "00000000"
        cell[6] = word(int(rand() * 100))
        cell[7] = word(int(rand() * 100))
        printf "%s\r\n1", header > path
        for (c = 0; c < 8; c++) {
            printf "\r\n%s", cell[c] > path
        }
        close(path)
    }
}
