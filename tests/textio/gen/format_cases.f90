! Prints the expected outputs and inputs of the format interpreter tests, as C++ table rows,
! from gfortran (the reference where the rules leave a case open). Rounding is set to
! round-half-away-from-zero (RC), the rule of the interpreter. Run by generate.sh.
program format_cases
  use, intrinsic :: ieee_arithmetic
  implicit none
  integer, parameter :: nrf = 46, nrv = 27, nif = 5, niv = 7
  character(len=12) :: real_fmts(nrf) = [character(len=12) :: &
    'f8.3', 'f5.3', 'f4.3', 'f3.0', 'f4.0', 'f6.1', 'f10.5', 'f2.0', 'f1.0', 'f5.0', &
    'f0.3', 'f0.0', 'sp,f8.2', '2p,f9.3', '-1p,f8.3', '-3p,f8.2', &
    'e12.4', 'e10.3', 'e8.1', 'e9.2', 'e12.4e3', 'e7.4', 'e15.7', 'e11.4e1', &
    '1p,e12.4', '2p,e12.4', '-1p,e12.4', '3p,e12.4', '-3p,e12.4', '5p,e12.4', &
    '1p,e12.4e3', 'sp,e12.4', 'd12.4', '1p,d12.4', &
    'g12.4', 'g10.3', 'g8.1', 'g14.6', 'g12.4e3', '1p,g12.4', 'g6.1', 'g9.2', 'g11.3e1', &
    '2p,g12.4', 'sp,g12.4', 'g15.8']
  character(len=12) :: real_vals(nrv) = [character(len=12) :: &
    '0.0', '1.0', '-1.0', '0.5', '1.5', '0.1', '0.099996', '0.09999', '9.9996', '99.996', &
    '123.456', '-123.456', '1234.5', '12345.6', '1e-5', '3.14159e10', '-2.5e-20', &
    '1e30', '0.000123', '999999.0', '-0.0', '0.95', '0.0095', '9.5', '-9.99951', &
    '1.17e-38', '2.5']
  character(len=12) :: int_fmts(nif) = [character(len=12) :: &
    'i5', 'i0', 'i5.3', 'sp,i5', 'g8.2']
  integer :: int_vals(niv) = [0, 1, -1, 42, -12345, 99999, 2147483647]
  character(len=8) :: special_fmts(8) = [character(len=8) :: &
    'f3.1', 'f4.1', 'f8.3', 'f9.3', 'e12.4', 'g12.4', 'sp,f9.3', 'f2.0']
  character(len=64) :: line
  character(len=80) :: f
  real :: x, specials(3)
  integer :: i, j

  print '(a)', '// Output of 4-byte reals: {format, value, expected field with ";" end marker}.'
  print '(a)', 'const RealOutCase kRealOut[] = {'
  do i = 1, nrf
    do j = 1, nrv
      read (real_vals(j), *) x
      if (trim(real_vals(j)) == '-0.0') x = -0.0
      f = '(rc,' // trim(real_fmts(i)) // ',";")'
      write (line, f) x
      print '(a)', '    {"(' // trim(real_fmts(i)) // ')", ' // trim(real_vals(j)) // 'f, "' // &
        line(1:index(line, ';')) // '"},'
    end do
  end do
  print '(a)', '};'

  specials = [ieee_value(x, ieee_quiet_nan), ieee_value(x, ieee_positive_inf), &
              ieee_value(x, ieee_negative_inf)]
  print '(a)', '// NaN, +Inf, -Inf: {format, which (0 NaN, 1 +Inf, 2 -Inf), expected field}.'
  print '(a)', 'const SpecialOutCase kSpecialOut[] = {'
  do i = 1, size(special_fmts)
    do j = 1, 3
      f = '(' // trim(special_fmts(i)) // ',";")'
      write (line, f) specials(j)
      write (*, '(a,i1,a)') '    {"(' // trim(special_fmts(i)) // ')", ', j - 1, ', "' // &
        line(1:index(line, ';')) // '"},'
    end do
  end do
  print '(a)', '};'

  print '(a)', '// Output of integers: {format, value, expected field}.'
  print '(a)', 'const IntOutCase kIntOut[] = {'
  do i = 1, nif
    do j = 1, niv
      f = '(' // trim(int_fmts(i)) // ',";")'
      write (line, f) int_vals(j)
      write (*, '(a,i0,a)') '    {"(' // trim(int_fmts(i)) // ')", ', int_vals(j), ', "' // &
        line(1:index(line, ';')) // '"},'
    end do
  end do
  print '(a)', '};'

  call input_cases()
  call short_record_cases()

contains

  subroutine input_cases()
    integer, parameter :: nin = 30
    character(len=12) :: in_fmts(nin) = [character(len=12) :: &
      'f8.3', 'f8.3', 'f8.3', 'f8.3', 'f8.3', 'f8.3', 'f8.0', 'f5.3', 'e10.3', 'e10.3', &
      'd10.3', 'g10.3', 'bz,f8.3', 'bz,f8.3', '2p,f8.3', '2p,f8.3', '-2p,f8.3', 'f8.3', &
      'f8.3', 'f8.3', 'f8.3', 'f8.3', 'f3.1', 'f8.3', 'f8.3', 'f8.3', 'bz,f6.1', 'f8.5', &
      'f8.3', 'f8.3']
    character(len=12) :: in_text(nin) = [character(len=12) :: &
      '1234', '  1 2 3', '1.5e3', '1.5+3', '1.5-3', '-.5', '123', '5', '1234', ' 1.5e2', &
      '1.5d2', '1234', '  1 2 3', '1.5e 1', '1.5', '1.5e1', '1.5', '.', &
      '+', '-1234', '12345678', '1e40', '123456', '7e-46', '1.5E+', '1..5', '  1', &
      '314159', '0.1', '16777217']
    integer :: k, ios
    real :: v
    print '(a)', '// Input of 4-byte reals: {format, record (12 characters, blank-padded), ok, value}.'
    print '(a)', 'const RealInCase kRealIn[] = {'
    do k = 1, nin
      v = -999.0
      f = '(' // trim(in_fmts(k)) // ')'
      read (in_text(k), f, iostat=ios) v
      if (ios /= 0) then
        line = '0.0f'
      else if (.not. ieee_is_finite(v)) then
        line = 'kInf'
        if (v < 0) line = '-kInf'
      else
        write (line, '(es16.9)') v
        line = trim(adjustl(line)) // 'f'
      end if
      print '(a)', '    {"(' // trim(in_fmts(k)) // ')", "' // trim(in_text(k)) // '", ' // &
        trim(merge('true ', 'false', ios == 0)) // ', ' // trim(line) // '},'
    end do
    print '(a)', '};'
  end subroutine

  subroutine short_record_cases()
    integer, parameter :: ns = 7
    character(len=12) :: s_fmts(ns) = [character(len=12) :: &
      'bz,f4.1', 'f8.3', 't5,f4.1', 'bz,f6.2', 'bz,f5.3', 'f8.3', 'bz,e9.2']
    character(len=12) :: s_text(ns) = [character(len=12) :: &
      '12', '5', '12', '1.5', '1 2', '1.5e', '1.5e1']
    integer :: k, ios, u
    real :: v
    print '(a)', '// Input of 4-byte reals from records shorter than the field: {format, record, ok, value}.'
    print '(a)', 'const RealInCase kShortIn[] = {'
    do k = 1, ns
      open (newunit=u, status='scratch', form='formatted')
      write (u, '(a)') trim(s_text(k))
      rewind (u)
      v = -999.0
      f = '(' // trim(s_fmts(k)) // ')'
      read (u, f, iostat=ios) v
      close (u)
      if (ios /= 0) then
        line = '0.0f'
      else
        write (line, '(es16.9)') v
        line = trim(adjustl(line)) // 'f'
      end if
      print '(a)', '    {"(' // trim(s_fmts(k)) // ')", "' // trim(s_text(k)) // '", ' // &
        trim(merge('true ', 'false', ios == 0)) // ', ' // trim(line) // '},'
    end do
    print '(a)', '};'
  end subroutine

end program
