// screen's questions: screening level and tails, eigenvalue cutoff, regression criterion and
// output length, with their answer lines and listing lines.
#include "tavik/kernel/screen_dialogue.h"

#include <cstdint>

namespace tavik {

namespace {

// Questions 1-3: level, tails, sign. "B" at the tails question returns to the level, at the
// sign question to the tails. The three answer lines are written once the group is left.
void ask_screening(const Dialogue& dlg, ScreenSettings& s) {
  const Question level_q{
      .before = "(/1x,'Screen the predictors by correlation with ','the predictands:'"
                "/2x,'(for normal response functions, ','set the significance'"
                "/2x,'level to 1.0 and use a ','2-tailed hypothesis test.'"
                "/2x,'This forces all ','of the predictor variables into pca)'/)",
      .prompt = "(t5,'Enter the significance level',t45,'==> ',$)",
      .replay = "(t34,f5.3)",
      .buffer = 5,
      .offers = kStop};
  const Question tails_q{.prompt = "(t5,'1-tailed or 2-tailed hypothesis test',t45,'==> ',$)",
                         .replay = "(t38,i1)",
                         .buffer = 5,
                         .offers = kStop | kBack,
                         .cut = true};  // converted from its first character
  const Question sign_q{.prompt = "(t5,'Sign of correlation (+ or -)',t45,'==> ',$)",
                        .replay = "(t38,a)",
                        .offers = kStop | kBack};
  // Steps 0, 1 and 2 are the level, tails and sign questions, and 3 ends the group. A two-tailed
  // run goes 0, 1, 3 and skips the sign; a one-tailed run goes 0, 1, 2, 3.
  int step = 0;
  while (step < 3) {
    if (step == 0) {
      // Zero is refused and 1.0 accepted, since 1.0 is the level the question text recommends for
      // letting all predictors through.
      s.level = dlg.ask_real(level_q, "(f5.3)", [](float v) { return v > 0.0f && v <= 1.0f; })
                    .value;
      step = 1;
    } else if (step == 1) {
      auto t = dlg.ask_int(tails_q, "(i1)", [](std::int32_t v) { return v == 1 || v == 2; });
      // The test for going back comes before the value is stored, so s.tails keeps its earlier
      // content when the user returns to the level.
      if (t.back()) {
        step = 0;
        continue;
      }
      s.tails = t.value;
      step = s.tails == 1 ? 2 : 3;
    } else {
      auto c = dlg.ask_char(sign_q);
      if (c.back()) {
        step = 1;
        continue;
      }
      // The character is stored before it is tested, so s.sign can hold a refused character until
      // the next answer. If the user then goes back and chooses two tails, it stays there; s.sign
      // therefore has meaning only while s.tails is 1.
      s.sign = c.value[0];
      // At the console, anything but + or - leaves step at 2 and the question is put again. A
      // replayed answer ends the loop whatever it is, so repeated asking cannot consume further
      // logged answers.
      if (dlg.replay() || s.sign == '+' || s.sign == '-') step = 3;
    }
  }
  const textio::Text sign(1, std::string_view(&s.sign, 1));
  // Each value must stand in the column that its question's replay format reads: the level is
  // written at t34 as f5.3 and level_q reads it back with the same t34,f5.3. Change the two
  // together, or an old log is misread.
  dlg.log("(1x,'Screening Alpha Level:',t34,f5.3)", s.level);
  dlg.log("(1x,'1 or 2 tailed test:',t38,i1)", s.tails);
  // The line is written under the same condition that makes the loop ask for the sign, so a replay
  // finds as many lines as it asks questions.
  if (s.tails == 1) dlg.log("(1x,'Sign of correlation:',t38,a)", sign);
}

// Questions 4-6: the eigenvalue cutoff criterion and its number.
void ask_eigen_cutoff(const Dialogue& dlg, ScreenSettings& s, int nx) {
  const Question menu_q{.before = "(/1x,'Enter predictor eigenvalue cutoff criterion:'"
                                  "/t5,'First m eigenvectors        (0)'"
                                  "/t5,'Eigenvalue-1                (1)'"
                                  "/t5,'Cumulative percent          (2)'"
                                  "/t5,'Joel guiot pvp              (3)')",
                        .prompt = "(t5,'All eigenvectors            (4)',t45,'==> ',$)",
                        .replay = "(t38,i1)",
                        .offers = kStop};
  s.eigen_criterion =
      dlg.ask_int(menu_q, "(i1)", [](std::int32_t v) { return v >= 0 && v <= 4; }).value;
  // Only criteria 0 and 2 need a number. For 1, 3 and 4 both s.m and s.percent stay as
  // ScreenSettings initialised them.
  if (s.eigen_criterion == 0) {
    const Question m_q{.prompt = "(/1x,'How many eigenvectors',t45,'==> ',$)",
                       .replay = "(t34,i5)",
                       .buffer = 5,
                       .offers = kStop};
    // The upper bound is the count of all predictors, because how many pass the screening differs
    // between predictands and is not known yet. With nx = 12, 12 is accepted and 13 refused, yet m
    // may still exceed the number that pass for one predictand.
    s.m = dlg.ask_int(m_q, "(i5)", [nx](std::int32_t v) { return v >= 1 && v <= nx; }).value;
  } else if (s.eigen_criterion == 2) {
    const Question p_q{.prompt = "(/1x,'Enter the cumulative percent (e.g. 80, 90)',t45,'==> ',$)",
                       .replay = "(t34,f5.0)",
                       .buffer = 5,
                       .offers = kStop};
    // Both ends are allowed. Under cumulative_percent_exceeds, 80 with running sums of 55, 78 and
    // 83 first fires at the third component, while 100 never fires.
    s.percent =
        dlg.ask_real(p_q, "(f5.0)", [](float v) { return v >= 0.0f && v <= 100.0f; }).value;
  }
  dlg.log("(1x,'Eigenvalue cutoff option:',t38,i1)", s.eigen_criterion);
  if (s.eigen_criterion == 0) dlg.log("(1x,'First m eigenvectors selected:',t34,i5)", s.m);
  if (s.eigen_criterion == 2) dlg.log("(1x,'Cumulative percent:',t34,f5.0)", s.percent);
}

// Questions 7-9: the regression model selection criterion and its cutoff.
void ask_regression_criterion(const Dialogue& dlg, ScreenSettings& s) {
  const Question menu_q{.before = "(/1x,'Regression model selection criteria:'"
                                  "/t5,'t-statistic for predictors  (1)'"
                                  "/t5,'Probability for predictors  (2)'"
                                  "/t5,'Maximum adjusted r-square   (3)')",
                        .prompt = "(t5,'Minimum aic criterion       (4)',t45,'==> ',$)",
                        .replay = "(t38,a)",
                        .offers = kStop};
  // Unlike the eigenvalue menu, no set of valid answers is given here, so a character outside 1 to
  // 4 is kept; it then brings up no cutoff question.
  const textio::Text c = dlg.ask_char(menu_q).value;
  s.criterion = c[0];
  if (s.criterion == '1') {
    const Question t_q{.prompt = "(/1x,'Enter the t-statistic (e.g. 1, 2)',t45,'==> ',$)",
                       .replay = "(t34,f5.0)",
                       .buffer = 5,
                       .offers = kStop};
    s.t_cutoff = dlg.ask_real(t_q, "(f5.0)").value;
  } else if (s.criterion == '2') {
    const Question p_q{.prompt = "(/1x,'Enter the probability level',t45,'==> ',$)",
                       .replay = "(t34,f5.3)",
                       .buffer = 5,
                       .offers = kStop};
    s.p_cutoff = dlg.ask_real(p_q, "(f5.3)").value;
  }
  // The label varies with the criterion, but the character is at column 38 in every case, where
  // menu_q's replay format looks for it.
  switch (s.criterion) {
    case '1':
      dlg.log("(1x,'Regression: t-statistic',t38,a)", c);
      dlg.log("(1x,'t-statistic cutoff:',t34,f5.1)", s.t_cutoff);
      break;
    case '2':
      dlg.log("(1x,'Regression: Probability',t38,a)", c);
      dlg.log("(1x,'Probability level cutoff:',t34,f5.3)", s.p_cutoff);
      break;
    case '3':
      dlg.log("(1x,'Regression: Max Adj RSQ',t38,a)", c);
      break;
    case '4':
      dlg.log("(1x,'Regression: Minimum AIC',t38,a)", c);
      break;
    default:
      break;  // no model can be chosen; nothing is logged
  }
}

// These lines go to the listing on list_unit and are separate from the answer lines sent through
// dlg.log, so their wording and columns do not have to match any replay format.
void list_settings_screening(const ScreenSettings& s, int list_unit) {
  textio::write(list_unit, "(/t10,'Criteria for screening predictors:'/)");
  textio::write(list_unit, "(t10,'Probability level for screening correlations: ',t59,f6.4)",
                s.level);
  textio::write(list_unit, "(t10,'Number of tails for testing correlations: ',t60,i1)",
                s.tails);
  if (s.tails == 1)
    textio::write(list_unit, "(t10,'Sign of selected tail: ',t60,a)",
                  std::string_view(&s.sign, 1));
}

// Only criteria 0 and 2 print a number, the same two for which one was asked. The f4.0 field is
// just wide enough for the largest accepted percent, printed as 100 with its point.
void list_settings_eigen(const ScreenSettings& s, int list_unit) {
  switch (s.eigen_criterion) {
    case 0:
      textio::write(list_unit, "(t10,'Eigenvector selection criterion: ',t60,'First ',i3)", s.m);
      break;
    case 1:
      textio::write(list_unit, "(t10,'Eigenvector selection criterion: ',t60,'Eigenvalue-1')");
      break;
    case 2:
      textio::write(list_unit,
                    "(t10,'Eigenvector selection criterion: ',t60,'Cum Percent -- ',f4.0)",
                    s.percent);
      break;
    case 3:
      textio::write(list_unit, "(t10,'Eigenvector selection criterion: ',t60,'Joel Guiot PVP')");
      break;
    case 4:
      textio::write(list_unit,
                    "(t10,'Eigenvector selection criterion: ',t60,'All Eigenvectors')");
      break;
    default:
      break;
  }
}

// A criterion outside 1 to 4 writes nothing, in step with the answer log.
void list_settings_regression(const ScreenSettings& s, int list_unit) {
  switch (s.criterion) {
    case '1':
      textio::write(list_unit, "(t10,'Regression model selection criterion: ',t60,'t-statistic')");
      textio::write(list_unit, "(t10,'Minimum t-value for accepting predictors: ',t60,f4.0)",
                    s.t_cutoff);
      break;
    case '2':
      textio::write(list_unit, "(t10,'Regression model selection criterion: ',t60,'probability')");
      textio::write(list_unit,
                    "(t10,'Probability level for accepting ',t60,'predictors: ',f4.3)",
                    s.p_cutoff);
      break;
    case '3':
      textio::write(list_unit,
                    "(t10,'Regression model selection criterion: ',t60,'maximum adjusted RSQ')");
      break;
    case '4':
      textio::write(list_unit,
                    "(t10,'Regression model selection criterion: ',t60,'minimum AIC')");
      break;
    default:
      break;
  }
}

}  // namespace

// Each group is asked in full before its settings are listed, so a return from tails or sign
// leaves no outdated lines in the listing. The order of the groups is also the order of the
// answers in the log, so moving one breaks the replay of existing logs.
ScreenSettings screen_dialogue(const Dialogue& dlg, int nx, int list_unit) {
  ScreenSettings s;
  ask_screening(dlg, s);
  list_settings_screening(s, list_unit);
  ask_eigen_cutoff(dlg, s, nx);
  list_settings_eigen(s, list_unit);
  // Both cutoffs take their defaults at every call; the one not asked stays at its default.
  s.t_cutoff = 2.0f;
  s.p_cutoff = 0.05f;
  // This must follow the two defaults, since it overwrites only the cutoff it asks for. Criterion
  // 1 answered with 1.5 gives t_cutoff 1.5 and p_cutoff 0.05; criteria 3 and 4 leave 2.0 and 0.05.
  ask_regression_criterion(dlg, s);
  list_settings_regression(s, list_unit);
  const Question length_q{
      .prompt = "(/1x,'Long (L) or Short (S) regression output',t45,'==> ',t45,$)",
      .replay = "(t38,a)",
      .offers = kNone};
  textio::Text length = dlg.ask_char(length_q).value;
  // A blank answer means short output. It is replaced before both the setting and the answer line
  // are made, so the log holds S and not a blank. Other characters pass through unchanged.
  if (length[0] == ' ') length = "S";
  s.output_length = length[0];
  dlg.log("(1x,'Regression output length:',t38,a)", length);
  return s;
}

}  // namespace tavik
