// tavik's four text tables: year-by-column, loadings, reconstruction column and verification
// summary tables, each written whole on unit 18 under its file name and closed at once.
//
// Every writer connects the file with status UNKNOWN (created, or replaced when it exists),
// writes every line in layout order and closes it. A failing connect or write is a fatal I/O
// error. A count below 1 prints no column (or no line), as an empty loop would.
//
// Arrays are the caller's, column-major with their leading dimension (MatrixView); counts must
// lie within the views' bounds (a count beyond them is a caller's error: std::invalid_argument).
// Coordinates arrays hold one row per variable: column 0 longitude, column 1 latitude.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tavik/kernel/matrix.h"

namespace tavik {

// The one unit on which every table is written, one file at a time.
inline constexpr int kTableUnit = 18;

// A table's title line: a format of literal text (from column 2) with the i4 fields it names,
// and the numbers for those fields. An empty format means no title line.
struct TableTitle {
  std::string_view format;
  std::vector<std::int32_t> numbers;
};

// Titles of the tables (formats as written).
inline constexpr std::string_view kPrewhitenedPredictorsTitle =
    "(1x,'Prewhitened predictor variables -- ar model ','period: ',i4,' - ',i4)";
inline constexpr std::string_view kPrewhitenedPredictandsTitle =
    "(1x,'Prewhitened predictand variables -- ar model ','period: ',i4,' - ',i4)";
inline constexpr std::string_view kPredictandScoresTitle =
    "(1x,'retained principal component scores of predictands')";
inline constexpr std::string_view kScreenedPredictorsTitle =
    "(1x,'screened predictors used in pcr for predictand: ',i4)";
inline constexpr std::string_view kPredictorScoresTitle =
    "(1x,'predictor principal component scores for predictand: ',i4)";
inline constexpr std::string_view kPredictandLoadingsTitle =
    "(1x,'retained eigenvector loadings of predictands')";
inline constexpr std::string_view kPredictorLoadingsTitle =
    "(1x,'retained eigenvector loadings of predictors: ',i4)";
inline constexpr std::string_view kNonPrewhitenedReconsTitle =
    "(1x,'The NON-PREWHITENED reconstructions (no AR prewhitening used):')";
inline constexpr std::string_view kWhiteReconsTitle =
    "(1x,'The WHITE reconstructions based on AR prewhitening:')";
inline constexpr std::string_view kReddenedReconsTitle =
    "(1x,'The REDDENED reconstructions with AR persistence added back in:')";
inline constexpr std::string_view kWhiteEigenReconsTitle =
    "(1x,'The WHITE eigenvector reconstructions based on AR prewhitening:')";
inline constexpr std::string_view kNonPrewhitenedEigenReconsTitle =
    "(1x,'The NON-PREWHITENED eigenvector reconstructions (no AR prewhitening used):')";

// Year field of a year-by-column table's data lines.
enum class YearField {
  Five,          // "(i5,10000f8.3)": the raw intermediate files
  BlankAndFour,  // "(1x,i4,10000f8.3)": every other year-by-column table
};

// Year-by-column table: the title (if any), the header "(' year',10000i8)" with the column
// numbers 1 to n_cols, then for i = 0 to n_years-1 the year first_year+i and row i of columns
// 0 to n_cols-1 of `values`.
void write_year_by_column_table(std::string_view file_name, const TableTitle& title,
                                YearField year_field, MatrixView<const float> values,
                                int first_year, int n_years, int n_cols);

// The same with the printed columns chosen by a list: table column c is column columns[c]
// (0-based) of `values` (screen's screened predictors, in list order).
void write_year_by_column_table(std::string_view file_name, const TableTitle& title,
                                YearField year_field, MatrixView<const float> values,
                                std::span<const int> columns, int first_year, int n_years);

// Loadings table: the title, the header "(' var    lon    lat',10000i8)" with the component
// numbers 1 to n_components, then for variable v = 0 to n_vars-1 the line
// "(i4,f8.2,f7.2,10000f8.3)": v+1, the longitude and latitude of coordinates row
// coord_rows[v] (row v when coord_rows is empty), loadings (v, 0) to (v, n_components-1).
void write_loadings_table(std::string_view file_name, const TableTitle& title,
                          MatrixView<const float> loadings, int n_vars, int n_components,
                          MatrixView<const float> coords, std::span<const int> coord_rows = {});

// The model block of a reconstruction column table: the predictand number p(k) (1-based) of
// every model and the predictands' coordinates array (row p-1 for predictand p).
struct ModelBlock {
  std::span<const std::int32_t> predictands;
  MatrixView<const float> coords;
};

// Reconstruction column table: the model block (if any, "(i5,f9.2,f8.2)" per model), the
// title, the header "(' year',10000i9)" with header_numbers[0 .. n_models-1], then for
// i = 0 to n_years-1 the line "(i5,10000f9.3)": the year first_year+i and row i of columns 0
// to n_models-1 of `recons`.
void write_reconstruction_column_table(std::string_view file_name,
                                       const std::optional<ModelBlock>& block,
                                       const TableTitle& title,
                                       std::span<const std::int32_t> header_numbers,
                                       MatrixView<const float> recons, int first_year, int n_years,
                                       int n_models);

// Verification summary table: the column heads, then for model k = 0 to n_models-1 the line
// "(i5,f8.2,f7.2,8f8.3)": predictands[k] and the ten columns of row k of `summary` (the
// verification summary array: longitude, latitude, then the eight statistics).
void write_verification_summary_table(std::string_view file_name,
                                      std::span<const std::int32_t> predictands,
                                      MatrixView<const float> summary, int n_models);

}  // namespace tavik
