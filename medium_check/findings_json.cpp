// The findings as JSON, through the console's UTF-8 writers.
#include "findings_json.h"
#include "console_text.h"
#include "findings.h"

void write_findings_json(FILE* out) {
  console_write_utf8(out, "[");
  // Only kept findings are written; those past FINDING_SLOTS are missing from the array though
  // error_count and warning_count include them.
  for (int i = 0; i < kept_finding_count(); i++) {
    const Finding* f = finding_at(i);
    // The comma goes before each element but the first, so none trails the last one.
    console_write_utf8(out, i ? ",\n    {\"file\": " : "\n    {\"file\": ");
    if (f->file[0]) console_write_json_string(out, f->file);
    else console_write_utf8(out, "null");
    console_print(out, ", \"line\": %d, \"severity\": \"%s\", \"code\": \"%s\", \"message\": ", f->line,
                  f->level == FINDING_ERROR ? "error" : "warning", f->code);
    console_write_json_string(out, f->text);
    console_write_utf8(out, "}");
  }
  // An empty table gives "[]"; otherwise the closing bracket gets its own line at two spaces, the
  // elements being at four.
  console_write_utf8(out, kept_finding_count() ? "\n  ]" : "]");
}
