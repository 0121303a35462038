# The same day split in plain awk with buffered output: records are the
# CR LF-terminated lines of CALLER (as the host writes them), each entry
# appended to the file named by its date record's first eight characters.
BEGIN { RS = "\r\n"; ORS = "\r\n"; seeking = 1; wantDate = 0 }
{
  text = substr($0, 1, 62)
  if (wantDate) {
    day = substr(text, 1, 8)
    print separator >> day
    print text >> day
    wantDate = 0
    next
  }
  if (substr(text, 1, 5) == "*****") {
    if (day != "") close(day)
    separator = text
    wantDate = 1
    seeking = 0
    next
  }
  if (!seeking) print text >> day
}
